#pragma once
// The control that shows a picture inside a viewer window: placed and sized
// in twips, the picture stretched to its size and drawn from a copy made for
// that size. Its mouse events go to the window that owns it.

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

#include "viewer/picture_file.h"

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent);

    std::shared_ptr<PictureData> picture;
    void setPicture(std::shared_ptr<PictureData> p);
    // The natural size of the picture in twips (0 when none).
    double naturalWidth() const;
    double naturalHeight() const;

    // Place and size in twips (fractions kept).
    double Left() const { return left_; }
    double Top() const { return top_; }
    double Width() const { return width_; }
    double Height() const { return height_; }
    void setLeft(double v);
    void setTop(double v);
    void setWidth(double v);
    void setHeight(double v);
    void Move(double left, double top);
    void setShown(bool on);  // Visible
    bool shown() const { return shown_; }

    // The picture as the box shows it, at the box's size in pixels.
    QImage shownImage();

    // Mouse events, positions in twips relative to the box.
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, double, double)> onMouseDown;
    std::function<void(Qt::MouseButtons, double, double)> onMouseMove;
    std::function<void(Qt::MouseButton, double, double)> onMouseUp;
    std::function<void()> onDoubleClick;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void apply();
    double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool shown_ = true;
    QImage cache_;
};
