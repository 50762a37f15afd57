#pragma once
// The borderless window form_nf2: one picture with no frame, the window
// exactly the size of the picture. It is dragged with the mouse, zoomed with
// keys, and with Motion on it wanders over the screen in small random steps,
// bouncing at the edges. H goes back to a picture window, Enter to full
// screen.

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "platform/forms.h"
#include "viewer/picture_box.h"

class form_nf2 : public QWidget {
    Q_OBJECT
public:
    form_nf2();

    PictureBox* Picture1 = nullptr;
    platform::FormTimer* Timer1 = nullptr;
    QMenu* m_popup = nullptr;
    QAction* m_motion = nullptr;
    QAction* m_normal_format = nullptr;
    QAction* m_exit = nullptr;

    QString Tag;
    QString nf2_path;
    // The natural size and proportions of this window's own picture (the
    // size keys keep these, not those of a picture loaded later elsewhere).
    double own_orig_width = 0, own_orig_height = 0, own_ratio = 0;

    // The window in twips (no frame: the window is its inside).
    double LeftTwips() const;
    double TopTwips() const;
    double WidthTwips() const;
    double HeightTwips() const;
    void setPosTwips(double left, double top);
    void setSizeTwips(double width, double height);

    void Form_Load();
    void Form_Activate();
    void Unload();
    // Places the window in front of the others without keeping it there.
    void sopra();
    void Motion_on_off_key();
    void m_motion_Click();
    void Timer1_Timer();
    void Size_key(QChar key);
    void Full_screen();
    void Normal_format_key();
    void m_normal_format_Click();
    void m_exit_Click();
    void Click_outside_picture();
    void Show_popup();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void handOver();
    void Form_Unload();
    void pictureMove(double x, double y);
    bool unloaded_ = false;
    bool pressed_outside_ = false;
};
