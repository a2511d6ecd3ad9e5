#pragma once

class QPainter;
class QRectF;

// The maker's emblem: a thermometer on a teal disc, drawn to fill `box` (a square).
void draw_emblem(QPainter& painter, const QRectF& box);
