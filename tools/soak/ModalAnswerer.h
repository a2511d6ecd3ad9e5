#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QWidget;

// Answers the modal dialogs the windows open, as a user at the bench would:
// the save dialog with the path handed to save_next_to (typed into its file
// name field), every message box by noting its text and dismissing it. A
// save dialog nobody expected is cancelled and noted too.
class ModalAnswerer : public QObject {
public:
    ModalAnswerer();

    void save_next_to(const QString& path) { save_path_ = path; }
    // Texts of the message boxes and unexpected dialogs seen so far.
    const QStringList& unexpected() const { return unexpected_; }

private:
    void look();
    void answer(QWidget* modal);

    QTimer poll_;
    QPointer<QWidget> answered_;
    QString save_path_;
    QStringList unexpected_;
};
