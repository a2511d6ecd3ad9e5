#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

ModalAnswerer::ModalAnswerer()
{
    connect(&poll_, &QTimer::timeout, this, &ModalAnswerer::look);
    poll_.start(5);
}

void ModalAnswerer::look()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == answered_)
        return;
    answered_ = modal;
    // Queued, so an answer that opens a further dialog does not block this timer.
    QMetaObject::invokeMethod(
        this,
        [this, target = QPointer<QWidget>(modal)] {
            if (target)
                answer(target);
        },
        Qt::QueuedConnection);
}

void ModalAnswerer::answer(QWidget* modal)
{
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        auto* name_field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (save_path_.isEmpty() || !name_field) {
            unexpected_ << QStringLiteral("file dialog \"%1\"").arg(dialog->windowTitle());
            dialog->reject();
            return;
        }
        name_field->setText(save_path_);
        save_path_.clear();
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides its override
        return;
    }
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        // Closing a window that recorded asks about its unsaved readings:
        // the soak compares only what it saved, so they are discarded.
        if (QAbstractButton* discard = box->button(QMessageBox::Discard)) {
            discard->click();
            return;
        }
        if (!expected_message_.isEmpty() && box->text() == expected_message_) {
            expected_message_.clear();
            ++expected_messages_seen_;
        } else {
            unexpected_ << box->text() + QStringLiteral(" / ") + box->informativeText();
        }
        box->accept();
        return;
    }
    unexpected_ << QStringLiteral("modal %1").arg(QLatin1String(modal->metaObject()->className()));
    modal->close();
}
