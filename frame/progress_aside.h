#pragma once
// The progress window stays above every other window. While a question or a
// message of a long run (an import, a synchronisation) waits for the user,
// it steps aside, so that it covers neither the question's text nor its
// buttons; it comes back once the answer is given and the run goes on.

#include <QPointer>

#include "frame/progress_window.h"

class Progress_aside {
public:
    Progress_aside() : window_(Please_wait_window()) {
        if (window_ && window_->isVisible()) window_->hide();
        else window_ = nullptr;
    }
    ~Progress_aside() {
        if (window_) window_->show();
    }
    Progress_aside(const Progress_aside&) = delete;
    Progress_aside& operator=(const Progress_aside&) = delete;

private:
    QPointer<f_please_wait> window_;
};
