#pragma once

#include "ui_device_window.h"

#include <QMainWindow>

// One sensor's top-level window, built from its form; the controller adds the behaviour.
class LoadDeviceWindow : public QMainWindow {
public:
    LoadDeviceWindow();

    Ui_Device_Window ui;
};
