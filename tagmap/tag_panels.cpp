// The tag layout on the window's widgets: the numbers come from the
// computation of layout.h; here the texts are measured, the buttons made,
// placed, captioned and coloured, and the window and the main window sized.
#include <QAction>
#include <QFontMetricsF>
#include <array>
#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QToolBar>

#include "frame/hot_keys.h"
#include "frame/main_window_face.h"
#include "frame/messages.h"
#include "frame/refresh.h"
#include "frame/screen_geometry.h"
#include "frame/view_placement.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "platform/forms.h"
#include "platform/text_box.h"
#include "startup/preferences.h"
#include "store/globals.h"
#include "store/item_rows.h"
#include "store/map_names.h"
#include "store/session.h"
#include "store/tagmap_rows.h"
#include "store/utilities.h"
#include "tagmap/current_tag.h"
#include "tagmap/layout.h"
#include "tagmap/tagmap_window.h"

namespace {

using tagmap_layout::Rect;

Rect toRect(const platform::TwipsRect& r) {
    return {r.left, r.top, r.width, r.height};
}

platform::TwipsRect toTwips(const Rect& r) {
    return {r.left, r.top, r.width, r.height};
}

QRect toPixels(const Rect& r) {
    return QRect(platform::twipsToPixels(r.left), platform::twipsToPixels(r.top), platform::twipsToPixels(r.width),
                 platform::twipsToPixels(r.height));
}

Rect twipsOf(const QRect& r) {
    return {platform::pixelsToTwips(r.x()), platform::pixelsToTwips(r.y()), platform::pixelsToTwips(r.width()),
            platform::pixelsToTwips(r.height())};
}

// A caption as its button shows it ("&&" is one "&").
double textWidth(const QFontMetrics& metrics, const QString& caption) {
    QString shown = caption;
    shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return platform::pixelsToTwips(metrics.horizontalAdvance(shown));
}

// The widths of the lines of the contents the preview box may show. A line
// counts no wider than the layout's cap, so no line is measured further than
// that; a line of plain letters (no marks, no other scripts, no controls)
// adds up the advances of its characters, each shaped once, so a content of
// megabytes is measured in a moment instead of shaping every line of it.
class PreviewLines {
public:
    explicit PreviewLines(const QFont& font) : metrics_(font), exact_(font) { advances_.fill(-1); }

    // The widest line of the text, lines cut at each CR LF, in twips and at most cap.
    double widest(QStringView text, double cap) {
        double widest = 0;
        qsizetype start = 0;
        while (start <= text.size() && widest < cap) {
            qsizetype end = text.indexOf(u"\r\n", start);
            if (end < 0) end = text.size();
            if (end > start) widest = std::max(widest, width(text.mid(start, end - start), cap));
            start = end + 2;
        }
        return widest;
    }

private:
    static bool plain(char16_t c) {
        return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c < 0x250 && c != 0xAD);
    }

    double width(QStringView line, double cap) {
        qreal pixels = 0;
        for (const QChar c : line) {
            if (!plain(c.unicode())) return shaped(line, cap);
            qreal& advance = advances_[c.unicode()];
            if (advance < 0) advance = metrics_.horizontalAdvance(c);
            pixels += advance;
            if (platform::pixelsToTwips(static_cast<int>(pixels)) >= cap) return cap;
        }
        return platform::pixelsToTwips(qRound(pixels));
    }

    // Other text is shaped as the box shows it, as far as the cap can reach.
    double shaped(QStringView line, double cap) {
        QStringView shown = line.left(kLongestShaped);
        if (!shown.isEmpty() && shown.back().isHighSurrogate()) shown.chop(1);
        return std::min(cap, platform::pixelsToTwips(exact_.horizontalAdvance(shown.toString())));
    }

    // Far more characters than the cap's width holds in any font.
    static constexpr qsizetype kLongestShaped = 4000;
    QFontMetricsF metrics_;
    QFontMetrics exact_;
    std::array<qreal, 0x250> advances_;
};

// Clears the busy flag and the hourglass however the layout ends.
struct LayoutRun {
    explicit LayoutRun(bool& busy) : busy_(busy) { busy_ = true; }
    ~LayoutRun() {
        busy_ = false;
        Tag_hourglass_off();
    }
    bool& busy_;
};

}  // namespace

QFont f_tagmap::Tag_font() const {
    QFont font = QApplication::font();
    font.setPointSizeF(GLB_font_size > 0 ? GLB_font_size : 10);
    font.setBold(false);
    return font;
}

void f_tagmap::Build_panels(bool& force) {
    Write_trace(QStringLiteral("Build_panels entry ") + VL_colcat);
    VL_second_tag_idx = 0;
    GLB_idle_seconds = 0;
    if (VL_busy) {
        // Asked from inside a running layout's message pump: done once it ends.
        relayout_requested_ = true;
        return;
    }
    if (VL_nr_items == 0 && !VL_is_top_map) {
        Insert_map_placeholder(VL_collection, VL_cat);
        if (VL_closing) return;
        Load_items(VL_colcat);
        Refresh_views_except_map(VL_colcat);
        if (VL_closing) return;
    }
    const QPointer<f_tagmap> self(this);
    try {
        LayoutRun run(VL_busy);
        if (platform::windowState(Frame()) == platform::WindowState::Minimized) return;
        Set_hourglass(true);

        // Trailing fillers go; the grid brings back those it needs.
        while (VL_nr_items > 0 && tags_[VL_nr_items].item_nr == 0 && tags_[VL_nr_items].title == kPlaceholderTitle)
            --VL_nr_items;

        tagmap_layout::Input in;
        in.window = toRect(platform::windowTwips(Frame()));
        in.window_state = static_cast<tagmap_layout::WindowState>(platform::windowState(Frame()));
        in.min_window_width = platform::pixelsToTwips(Frame()->minimumSizeHint().width());
        in.preview_visible = fra_edit->isVisibleTo(this);
        in.preview_on = VL_preview_on;
        in.tag_area = twipsOf(pan_pan->geometry());
        QWidget* main = Main_window_face().window();
        if (main) {
            const platform::TwipsRect m = platform::windowTwips(main);
            in.main_width = m.width;
            in.main_height = m.height;
            in.toolbar_height = Main_toolbar_height();
            in.main_state = static_cast<tagmap_layout::WindowState>(platform::windowState(main));
        } else {
            in.main_width = Usable_screen_width();
            in.main_height = Usable_screen_height();
        }
        in.screen_width = Usable_screen_width();
        in.screen_height = Usable_screen_height();
        in.frame_extra_height = GLB_frame_extra_height;
        in.frame_width = GLB_frame_width;
        in.nr_columns = VL_nr_columns;
        in.nr_items = VL_nr_items;
        in.auto_size = VL_auto_size;
        in.force = force;
        QFont title_font = QApplication::font();
        title_font.setPointSizeF(10);
        title_font.setBold(true);
        in.title_width = textWidth(QFontMetrics(title_font), windowTitle());
        const QFontMetrics metrics(Tag_font());
        in.caption_widths.reserve(VL_nr_items);
        for (int i = 1; i <= VL_nr_items; ++i) in.caption_widths.push_back(textWidth(metrics, Tag_caption_text(i)));
        if (VL_preview_on) {
            PreviewLines lines(Tag_font());
            for (int i = 1; i <= VL_nr_items && in.widest_preview_line < tagmap_layout::kMaxPreviewLineWidth; ++i)
                in.widest_preview_line = std::max(
                    in.widest_preview_line, lines.widest(tags_[i].content, tagmap_layout::kMaxPreviewLineWidth));
        }

        // The current tag keeps its place in the new grid.
        int old = 0;
        if (VL_cur_col > 0 && VL_cur_row > 0) {
            old = idx();
            Evidenzia(false);
        }

        const tagmap_layout::Result r = tagmap_layout::Build_panels(in);
        if (!r.laid_out) return;

        if (main) {
            if (r.main_state != in.main_state) platform::setWindowState(main, static_cast<platform::WindowState>(r.main_state));
            if (r.main_width != in.main_width || r.main_height != in.main_height) {
                platform::TwipsRect m = platform::windowTwips(main);
                m.width = r.main_width;
                m.height = r.main_height;
                platform::setWindowTwips(main, m);
            }
        }
        if (r.auto_size_given_up) {
            VL_auto_size = false;
            m_auto_size->setChecked(false);
            Set_map_param(VL_colcat, QStringLiteral("#auto_size"), QStringLiteral("0"));
            force = r.force;
        }

        // The buttons: the same ones when their number stays, else new ones.
        const int panels = r.rows * r.columns;
        if (panels != VL_nr_panels || static_cast<int>(pan.size()) != panels + 1) {
            // A button may be the one whose press led here: it goes once the press is over.
            for (std::size_t i = 1; i < pan.size(); ++i) {
                pan[i]->hide();
                pan[i]->deleteLater();
            }
            pan.assign(1, nullptr);
            for (int i = 1; i <= panels; ++i) {
                auto* b = new TagButton(this, pan_pan);
                b->Index = i;
                pan.push_back(b);
            }
        }
        VL_grid_rows = r.rows;
        VL_grid_cols = r.columns;
        VL_nr_panels = panels;
        const QFont font = Tag_font();
        const long kind_color = tagmap_current::Map_kind_color(VL_is_collection_map, VL_is_top_map);
        for (int i = 1; i <= panels; ++i) {
            TagButton* b = pan[i];
            b->setFont(font);
            b->setGeometry(toPixels(r.buttons[i - 1]));
            b->setBackColor(kind_color);
            b->setToolTip(QString());
            b->show();
        }
        while (VL_nr_items < VL_nr_panels) {
            ++VL_nr_items;
            clear_item_vector(VL_nr_items);
            tags_[VL_nr_items].title = kPlaceholderTitle;
        }
        for (int i = 1; i <= VL_nr_items; ++i)
            pan[i]->setText(tags_[i].item_nr != 0 && tags_[i].title != kPlaceholderTitle ? Tag_caption_text(i)
                                                                                 : Double_ampersands(tags_[i].title));
        X_y_from_idx(old >= 1 && old <= VL_nr_items ? old : 1);

        pan_pan->setGeometry(toPixels(r.tag_area));
        pan_pan->show();
        if (in.window_state == tagmap_layout::WindowState::Normal) platform::setWindowTwips(Frame(), toTwips(r.window));
        Evidenzia(true);
        if (VL_preview_on) {
            const int cur = idx();
            const QString title = cur >= 1 && cur <= VL_nr_items ? tags_[cur].title : QString();
            if (VL_is_top_map || VL_is_collection_map)
                Fill_preview(Get_item_list(title));
            else if (!Map_has_items(title, false))
                Fill_preview(cur >= 1 && cur <= VL_nr_items ? tags_[cur].content : QString());
        }
        if (r.preview_shown) {
            fra_edit->setGeometry(toPixels(r.preview));
            Edit_box->setGeometry(0, 0, fra_edit->width(), fra_edit->height());
            fra_edit->show();
        } else {
            fra_edit->hide();
        }
        QPalette palette = Edit_box->palette();
        palette.setColor(QPalette::Base, platform::colorFromPacked(tagmap_current::kHighlight));
        Edit_box->setPalette(palette);
        Fit_form_in_main_window(this);
        VL_relayout_pending = false;
    } catch (const std::exception& e) {
        if (self && !VL_closing) Show_error(e);
    }
    if (self && relayout_requested_ && !VL_closing) {
        relayout_requested_ = false;
        bool again = false;
        Build_panels(again);
    }
}

void f_tagmap::Form_Resize() {
    VL_last_resize_time = platform::monotonicMs();
    if (VL_relayout_pending || VL_loading) return;
    VL_relayout_pending = true;
    Timer1->setEnabled(true);
    // A window sized by hand is laid out from its size from then on.
    if (!VL_busy && VL_auto_size) m_auto_size_Click();
}

void f_tagmap::Timer1_Timer() {
    // The timer runs only while a new layout waits: an idle map wakes nobody.
    if (!VL_relayout_pending) {
        Timer1->setEnabled(false);
        return;
    }
    if (VL_loading || !GLB_allow_automatic_changes || GLB_input_box_open) return;
    if (platform::monotonicMs() - VL_last_resize_time < 100) return;
    if (!VL_busy && VL_relayout_pending) {
        bool force = false;
        Build_panels(force);
    }
    VL_relayout_pending = false;
}

void f_tagmap::m_auto_size_Click() {
    VL_auto_size = !VL_auto_size;
    m_auto_size->setChecked(VL_auto_size);
    Set_map_param(VL_colcat, QStringLiteral("#auto_size"), VL_auto_size ? QStringLiteral("-1") : QStringLiteral("0"));
    if (VL_auto_size) {
        bool force = true;
        Build_panels(force);
    }
}

void f_tagmap::m_set_black_and_white_Click() {
    for (int i = 1; i <= VL_nr_items && i < static_cast<int>(pan.size()); ++i)
        if (pan[i]) pan[i]->setBackColor(tagmap_current::kWhite);
}
