#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QWidget;

// Answers the modal dialogs the windows open, as a user at the bench would:
// the save dialog with the path handed to save_next_to (typed into its file
// name field), every message box by dismissing it. A message box with the
// text handed to expect_message is counted; any other, and a save dialog
// nobody expected (which is cancelled), is noted as unexpected.
class ModalAnswerer : public QObject {
public:
    ModalAnswerer();

    void save_next_to(const QString& path) { save_path_ = path; }
    void expect_message(const QString& text) { expected_message_ = text; }
    int expected_messages_seen() const { return expected_messages_seen_; }
    // Texts of the message boxes and unexpected dialogs seen so far.
    const QStringList& unexpected() const { return unexpected_; }

private:
    void look();
    void answer(QWidget* modal);

    QTimer poll_;
    QPointer<QWidget> answered_;
    QString save_path_;
    QString expected_message_;
    int expected_messages_seen_ = 0;
    QStringList unexpected_;
};
