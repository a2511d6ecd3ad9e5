#pragma once

#include "AppFixture.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

// Types the path into the dialog's file name field, as a user would, and
// presses Save. The field is what the dialog reads back, whatever it has
// selected meanwhile while loading its folder.
inline void answer_file_dialog(QFileDialog* dialog, const QString& path)
{
    auto* name_field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name_field, nullptr);
    name_field->setText(path);
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides its override
}

inline void restore(const char* name, const QByteArray& value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

// Saves as the user makes them: the dialog is answered by the test, the home
// folder (with its Desktop) is the test's own, and the template is found
// relative to the working directory as in a build tree without assets
// beside the program.
class SaveFixture : public AppFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid() && work.isValid());
        ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Desktop")));
        saved_home = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        // The desktop folder's name comes from the user's settings under here.
        saved_config_home = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toUtf8());
        saved_directory = QDir::currentPath();
        QDir::setCurrent(work.path());
        ASSERT_TRUE(QDir(work.path()).mkdir(QStringLiteral("Assets")));
        ASSERT_TRUE(
            QFile::copy(qEnvironmentVariable("CALDRIX_SOURCE_DIR") + QStringLiteral("/Assets/ExcelTemplate.xlsx"),
                        work.filePath(QStringLiteral("Assets/ExcelTemplate.xlsx"))));
    }

    void TearDown() override
    {
        QDir::setCurrent(saved_directory);
        qputenv("HOME", saved_home);
        restore("XDG_CONFIG_HOME", saved_config_home);
        AppFixture::TearDown();
    }

    QTemporaryDir home;
    QTemporaryDir work;
    QByteArray saved_home;
    QByteArray saved_config_home;
    QString saved_directory;
};
