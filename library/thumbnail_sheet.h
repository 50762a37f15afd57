#pragma once
// The thumbnail sheet: the pictures of one thumbnail file as a grid of
// square cells, each picture fitted into its cell with its file name under
// it. The pictures are read at a reduced scale on worker threads and drawn in
// order by one interruptible drawing pass; the window grows row by row (and
// scrolls where the screen is too short). At most one; opened only through
// Reload_thumbnail_sheet().

#include <QImage>
#include <QSize>
#include <QThreadPool>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "frame/view_protocol.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QScrollArea;

// Reads a picture for a thumbnail at the smallest scale that still covers
// fit (natural: its full size in pixels). Runs on worker threads. Empty: the
// platform's reader; tests put in one they can hold back.
using Thumbnail_decoder = std::function<QImage(const QString& path, QSize fit, QSize* natural)>;
inline Thumbnail_decoder GLB_thumbnail_decoder;

namespace thumbnail_sheet_module {
void reset();
}

class f_provini : public QWidget, public View {
    Q_OBJECT
public:
    f_provini();
    ~f_provini() override;

    ViewKind kind() const override { return ViewKind::Sheet; }
    void Load() override;
    void Unload() override;
    void Show() override;
    QWidget* window() override { return this; }

    // Reads GLB_thumbnail_file into the list; the next pass starts at the first.
    void carica_provini();
    // A drawing pass from the thumbnail after the last one drawn (also Resume).
    void display_provini();
    // Draws thumbnail index again from the file path.
    void display_singolo_provino(qint64 index, const QString& path);
    void seleziona_pic(qint64 index);
    // The caption (file name and place in its sequence) and the sequence commands.
    void set_me_caption();
    void show_next_previous_tn_file(bool next);
    // Asks a running pass to stop at its next check; enables Resume.
    void Interrupt_drawing();

    // Thumbnail i (from 1) as drawn: its picture, its name label and the path
    // it keeps; null / empty when it is not drawn.
    QLabel* picx(qint64 i) const;
    QLabel* l_filename(qint64 i) const;
    QString picture_path(qint64 i) const;
    qint64 thumbnail_count() const { return static_cast<qint64>(paths_.size()); }
    QScrollArea* scroll_area() const { return scroll_; }

    // Commands.
    void Show_normal_size(qint64 index = 0);
    void Rename_file();
    void Edit_file();
    void Refresh_file();
    void Delete_file();
    void Select_thumbnail_file();

    QMenuBar* menu_bar = nullptr;
    QMenu* m_do = nullptr;
    QAction* m_resume = nullptr;
    QAction* m_sep1 = nullptr;
    QAction* m_show_next_tn_file = nullptr;
    QAction* m_show_previous_tn_file = nullptr;
    QAction* m_sep2 = nullptr;
    QAction* m_select_tn_file = nullptr;
    QAction* m_sep3 = nullptr;
    QAction* m_other_functions = nullptr;
    QAction* m_prev = nullptr;
    QAction* m_next = nullptr;
    QMenu* m_popups = nullptr;
    QAction* m_show_normal_size = nullptr;
    QAction* m_rename_file = nullptr;
    QAction* m_edit_file = nullptr;
    QAction* m_refresh_file = nullptr;
    QAction* m_delete_file = nullptr;

    bool sheet_drawing = false;
    bool sheet_interrupted = false;
    qint64 sheet_last_drawn = 0;
    double sheet_gap = 0;
    double sheet_cell = 0;
    qint64 sheet_height = 0;
    qint64 sheet_selected = 0;
    bool sheet_loading = false;

signals:
    // Thumbnail index was painted (before the pass checks for an interruption).
    void thumbnailPainted(qint64 index);
    // A drawing pass ended: complete, interrupted, cancelled or failed.
    void passEnded();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Decoded {
        QString path;
        QImage image;  // fitted to the cell
        QSize natural;
        long error = 0;
        QString description;
    };
    enum class Stage { Next, Check, Paint, After };

    void build();
    void schedule(Stage stage);
    void runStage(Stage stage);
    void stageNext();
    void stageCheck();
    void stagePaint();
    void stageAfter();
    void passComplete();
    void passInterrupted();
    void passIdle();
    void submitDecodes();
    void submitDecode(qint64 index);
    void takeDecoded(qint64 index, Decoded decoded);
    Decoded decode(const QString& path) const;
    void drawThumbnail(qint64 index, const Decoded& d);
    void removeThumbnail(qint64 index);
    void stopWorkers();
    void applySheetHeight();
    void keepFrameAtTopLeft();
    int contentWidthPx() const;
    int availableClientHeight() const;
    void updateSelectionCommands();
    void popUpAt(const QPoint& global);
    bool nothingElseOpen() const;

    QScrollArea* scroll_ = nullptr;
    QWidget* sheet_area_ = nullptr;
    QStringList paths_;
    std::vector<QLabel*> picx_;      // index i at i (0 unused)
    std::vector<QLabel*> names_;
    std::vector<QString> kept_paths_;
    std::map<qint64, Decoded> decoded_;
    std::map<qint64, bool> in_flight_;
    QThreadPool pool_;
    qint64 pass_id_ = 0;
    qint64 waiting_for_ = 0;
    int wanted_client_height_ = 0;
    bool unloaded_ = false;
};
