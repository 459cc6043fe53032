#pragma once

class QPagedPaintDevice;

// A page of millimetre rulers and a 10 mm grid drawn from the paper's corner, so a
// user can measure how far their printer shifts what it prints.
bool PrintCalibrationPage(QPagedPaintDevice *device, double offsetXmm = 0, double offsetYmm = 0);
