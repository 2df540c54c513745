// The window's pictures, drawn as vectors so they stay crisp at any scale. Each function
// draws one frame (counted from 1) of one picture into the given area; TPicture calls it.
#pragma once

class QPainter;
class QRectF;

namespace corvane::pictures {

// 9 frames: a player in three poses at full, half and quarter detail.
void mipmap_player(QPainter &painter, const QRectF &area, int frame);
// 3 frames each: a brick wall and a sky at full, half and quarter detail.
void mipmap_texture(QPainter &painter, const QRectF &area, int frame);
void mipmap_sky(QPainter &painter, const QRectF &area, int frame);
// 6 frames: a lamp-lit wall, 1-3 in white light, 4-6 in coloured light, each flickering.
void lightmap(QPainter &painter, const QRectF &area, int frame);

// Two frames each. Sound, footsteps and mouse: 1 on, 2 off; CD music: 1 off, 2 on.
void sound(QPainter &painter, const QRectF &area, int frame);
void cd(QPainter &painter, const QRectF &area, int frame);
void footsteps(QPainter &painter, const QRectF &area, int frame);
void mouse(QPainter &painter, const QRectF &area, int frame);
// 3 frames: a soldier at rest, then shouting twice.
void grunt(QPainter &painter, const QRectF &area, int frame);

// The gun view: a corridor seen along the sight line, the gun in either hand, the three
// crosshairs and the status strip at the bottom.
void gun_view(QPainter &painter, const QRectF &area, int frame);
void gun_right(QPainter &painter, const QRectF &area, int frame);
void gun_left(QPainter &painter, const QRectF &area, int frame);
void crosshair_x(QPainter &painter, const QRectF &area, int frame);
void crosshair_dot(QPainter &painter, const QRectF &area, int frame);
void crosshair_angle(QPainter &painter, const QRectF &area, int frame);
void status_strip(QPainter &painter, const QRectF &area, int frame);

} // namespace corvane::pictures
