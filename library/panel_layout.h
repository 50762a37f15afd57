#pragma once
// Where the viewer main panel puts its controls, in twips. A flow layout: a
// few constants and, for every other control, an edge of a control placed
// before it. Controls inside a frame are placed relative to the frame.

#include <QHash>
#include <QString>

struct TwipsBox {
    int left = 0, top = 0, width = 0, height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
};

// The sizes of the self-sizing labels (their captions in the panel's font),
// keyed by control name: lab_string1..3, lab_show_interval, lab_last_picture,
// lab_last_slideshow, lab_last_thumbnail, l_picture_editor,
// lab_init_dir_for_search, lab_search_results (height only; width fixed).
using LabelSizes = QHash<QString, TwipsBox>;

struct PanelLayout {
    QHash<QString, TwipsBox> boxes;  // every placed control by name
    int width = 0;                   // client width of the panel
    int height = 0;                  // client height in the normal window state
    TwipsBox operator[](const QString& name) const { return boxes.value(name); }
};

inline constexpr int kPanelDesignWidth = 8760;
inline constexpr int kPanelDesignHeight = 6150;
inline constexpr int kSearchResultsWidth = 8025;

PanelLayout Compute_panel_layout(const LabelSizes& labels);
