#pragma once
// The pad f_pad: one free text kept in its own row of the item table
// (collection, category and title "pad"), saved on request, written to a
// text file of the user's choice, and handed to the text editor as a dated
// export. Closing asks about unsaved changes.

#include <QString>

#include "notes/nav_window.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class f_pad : public Nav_window {
    Q_OBJECT
public:
    f_pad();

    ViewKind kind() const override { return ViewKind::Pad; }
    void Load() override;
    // ExportText: Export_text_to_notepad.
    bool performs(ViewAction action) const override { return action == ViewAction::ExportText; }
    void Export_text_to_notepad();

    void Salva_posizione_non_tagmap_window();
    // Saves the text when it differs from the stored one; ask: ask first.
    // False when the write failed (the error was shown; the text stays).
    bool Pad_save(bool ask);
    void Save_as();
    // The path of the last export (empty before the first).
    QString Last_export() const { return last_export_; }

    QPlainTextEdit* t_testo = nullptr;
    QPushButton* b_save_and_exit = nullptr;
    QPushButton* b_save = nullptr;
    QPushButton* b_save_as = nullptr;
    QPushButton* b_clear = nullptr;
    QPushButton* b_cancel = nullptr;
    QLabel* pic_adjust = nullptr;

    QString Pad_saved_text;

protected:
    void run_action(ViewAction) override { Export_text_to_notepad(); }
    bool Form_QueryUnload() override;
    void Form_Unload() override;
    void Form_KeyDown(int& KeyCode, int& Shift, QObject* from) override;
    void Focus_first() override;

private:
    void Pad_restore_position();
    QString last_export_;
    // The box changed since Pad_saved_text was last set from it.
    bool dirty_ = true;
};
