#pragma once

#include "ui_choose_device_window.h"

#include <QMainWindow>

// The chooser's top-level window, built from its form; the controller adds the behaviour.
class LoadMainWindow : public QMainWindow {
public:
    LoadMainWindow();

    Ui_Choose_Device_Window ui;
};
