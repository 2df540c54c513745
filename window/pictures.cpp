// The window's pictures. One style throughout: flat colours with a dark ink outline; the
// small pictures sit on a rounded tile, pale when the setting is on and grey with a red
// strike when it is off; sound is shown by blue arcs. The gun view is one scene seen through
// a single perspective, so the gun lines up with the corridor and the crosshair.
#include "window/pictures.h"

#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace corvane::pictures {

namespace {

// The outline colour behind every pen that ink() makes, and the rim colour drawn directly by
// limbs, boxes, cylinders and the status strip.
const QColor Ink(0x23, 0x26, 0x2b);
// Blue for sound arcs, the mouse's lit button and the disc's note.
const QColor Signal(0x1c, 0x7e, 0xd6);
// The red of the off-state stroke; strike() lays it over a wider white stroke.
const QColor Strike(0xd9, 0x34, 0x2b);
// The colour of lit segments in the status strip's digits.
const QColor Amber(0xf5, 0xb7, 0x31);
// Top and bottom stops of the tile's vertical gradient when the setting is on; the disc also
// reuses them for its hub and the note's rim.
const QColor TileOnTop(0xfa, 0xf7, 0xee), TileOnBottom(0xe2, 0xdc, 0xcc);
// The grey stops used by tile() and the disc's hub when the setting is off.
const QColor TileOffTop(0xdf, 0xdf, 0xdf), TileOffBottom(0xbc, 0xbc, 0xbc);

// Maps a design of w x h units onto the area for the object's life.
class Design
{
public:
    // Translates before scaling, so the scale works about the area's top-left corner. For example,
    // a 32 x 32 design drawn into a 64 x 48 area gets factors 2 and 1.5, and design point (16, 16)
    // lands at area offset (32, 24).
    Design(QPainter &p, const QRectF &area, qreal w, qreal h) : p_(p)
    {
        p.save();
        p.translate(area.topLeft());
        p.scale(area.width() / w, area.height() / h);
    }
    // Pairs with the save() in the constructor, so any transform, pen or clip set while the Design
    // lives is dropped when it leaves scope, including gun_left's mirror.
    ~Design() { p_.restore(); }
    // A copy would restore a second time and unbalance the painter's save/restore stack.
    Design(const Design &) = delete;
    Design &operator=(const Design &) = delete;

private:
    // Only a reference is held, so the painter must outlive the Design.
    QPainter &p_;
};

// Width is in design units, so it scales with the enclosing Design; round caps and joins keep
// thick outlines from spiking at sharp corners.
QPen ink(qreal width = 1.0)
{
    return QPen(Ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Multiplies each channel by `factor` and clamps to 0..1, so factors above 1 brighten without
// overflow: a channel of 0.9 times 1.25 gives 1.125, clamped to 1. Alpha is kept unchanged.
QColor shade(const QColor &c, qreal factor)
{
    return QColor::fromRgbF(std::clamp<float>(c.redF() * factor, 0, 1),
                            std::clamp<float>(c.greenF() * factor, 0, 1),
                            std::clamp<float>(c.blueF() * factor, 0, 1), c.alphaF());
}

// Linear blend per channel, alpha included: t = 0 gives a, t = 1 gives b, and 0.4 lands 40% of the
// way from a towards b.
QColor mix(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t,
                            a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// Keeps alpha and uses qGray's weighted luminance for all three channels.
QColor grey(const QColor &c)
{
    const int g = qGray(c.rgb());
    return QColor(g, g, g, c.alpha());
}

// The gradient runs along y only, in the painter's current coordinates; outside top..bottom it
// pads with the end colours.
QLinearGradient vertical(qreal top, qreal bottom, const QColor &a, const QColor &b)
{
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

// ---- The 32 x 32 tile ------------------------------------------------------------------

QPainterPath tile_shape()
{
    // A 31-unit square offset by 0.5, so a 1-unit outline centred on this path stays within the 32
    // x 32 tile.
    QPainterPath path;
    path.addRoundedRect(QRectF(0.5, 0.5, 31, 31), 4, 4);
    return path;
}

// Fill only, with no pen; the outline comes later from tile_outline, so it lies over whatever icon
// or strike is painted on the tile.
void tile(QPainter &p, bool on)
{
    p.setPen(Qt::NoPen);
    p.setBrush(on ? vertical(0, 32, TileOnTop, TileOnBottom) : vertical(0, 32, TileOffTop, TileOffBottom));
    p.drawPath(tile_shape());
}

// Called last by each tile picture, so the ink edge covers scene pixels and strike ends that reach
// the border.
void tile_outline(QPainter &p)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(ink(1.0));
    p.drawPath(tile_shape());
}

// White wide stroke first, then red narrower on the same line, leaving a pale rim that keeps the
// red visible over dark icon parts.
void strike(QPainter &p)
{
    p.setPen(QPen(QColor(255, 255, 255, 230), 4.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 26), QPointF(26, 6));
    p.setPen(QPen(Strike, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 26), QPointF(26, 6));
}

// Arcs of sound spreading from `centre` towards `direction` degrees (0 = right).
void sound_arcs(QPainter &p, QPointF centre, qreal direction, std::initializer_list<qreal> radii,
                qreal span = 90, qreal width = 1.7)
{
    // Qt arcs take angles in sixteenths of a degree, counter-clockwise from 3 o'clock. For
    // direction 0 and span 80, the start is -40 * 16 = -640 and the sweep is 1280, giving an arc
    // centred on the right. Each radius adds one concentric arc.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Signal, width, Qt::SolidLine, Qt::RoundCap));
    for (qreal r : radii)
        p.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), int((direction - span / 2) * 16),
                  int(span * 16));
}

// ---- Scenes at three levels of detail ----------------------------------------------------

// A scene drawn on a 28 x 28 square inside the tile.
using Scene = std::function<void(QPainter &)>;
// Inset by 2 units inside the tile. Scenes draw in 0..28 coordinates, and detailed_tile translates
// them onto this square.
const QRectF SceneArea(2, 2, 28, 28);

// The scene averaged into blocks x blocks squares, as a texture looks at a lower mipmap
// level. Kept per scene and level, since the pictures repaint ten times a second.
const QImage &blocks_of(int key, int blocks, const Scene &scene)
{
    // Static and never cleared, so each scene and level is rendered once for the life of the
    // program.
    static QHash<int, QImage> cache;
    // Packs key and block count into one number; the block counts here are 14 and 7, below 64, so
    // key 4 at 7 blocks gives 4 * 64 + 7 = 263.
    const int id = key * 64 + blocks;
    auto it = cache.find(id);
    if (it != cache.end())
        return *it;
    // The scene is rendered at 8 pixels per block and then smoothly scaled down, so each output
    // pixel averages an 8 x 8 area. For 14 blocks, that is a 112-pixel image at 112 / 28 = 4
    // pixels per scene unit.
    const int fine = blocks * 8;
    // Filled transparent so any part the scene leaves unpainted stays see-through after averaging.
    QImage image(fine, fine, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter q(&image);
        q.setRenderHint(QPainter::Antialiasing);
        q.scale(fine / 28.0, fine / 28.0);
        scene(q);
    }
    // The reduced image is what gets cached, not the fine one; the returned reference refers to
    // the hash's stored copy.
    return *cache.insert(id, image.scaled(blocks, blocks, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// Level 0 draws the scene itself; levels 1 and 2 halve its detail each time.
void detailed_tile(QPainter &p, int key, int level, const Scene &scene)
{
    // Scene tiles always use the on look; levels differ only in how much detail is drawn inside.
    tile(p, true);
    p.save();
    // Scene backgrounds fill their whole 28 x 28 square, so the rounded clip keeps their corners
    // from covering the tile's rounding. IntersectClip respects any clip the caller already set.
    QPainterPath clip;
    clip.addRoundedRect(SceneArea, 2.5, 2.5);
    p.setClipPath(clip, Qt::IntersectClip);
    // Level 0 paints the vector scene directly, translated so its 0..28 coordinates land on
    // SceneArea.
    if (level == 0) {
        p.translate(SceneArea.topLeft());
        scene(p);
    } else {
        // Level 1 uses 14 blocks; any other nonzero level uses 7. At 7 blocks, each block is
        // stretched to 28 / 7 = 4 design units.
        const QImage &small = blocks_of(key, level == 1 ? 14 : 7, scene);
        // Smooth scaling is turned off so the blocks stay sharp-edged squares when stretched,
        // which gives the coarse mip level its look; restore() brings the hint back.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(SceneArea, small);
    }
    // Drops the clip before the outline is drawn, so the outline is not cut by the inner rounded
    // rectangle.
    p.restore();
    tile_outline(p);
}

// A marine in armour, striding by `stride` (-1..1) with the gun tilted by `aim` degrees.
void marine(QPainter &p, qreal stride, qreal aim)
{
    // Background of wall gradient, a floor strip from y 23, and a soft shadow under the feet.
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(0, 28, QColor(0x3a, 0x44, 0x52), QColor(0x23, 0x28, 0x30)));
    p.drawRect(QRectF(0, 0, 28, 28));
    p.setBrush(QColor(0x4a, 0x40, 0x36));
    p.drawRect(QRectF(0, 23, 28, 5));
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawEllipse(QRectF(7.5, 24.2, 13, 2.6));

    const QColor armour(0x6f, 0x84, 0x3c), dark(0x44, 0x50, 0x26), boot(0x2e, 0x2a, 0x24);
    // Each limb is drawn twice, first in ink 2 * outline wider and then in its colour, leaving a
    // 0.7-unit ink rim on each side.
    const qreal outline = 0.7;
    auto limb = [&](QPointF a, QPointF b, qreal width, const QColor &c) {
        p.setPen(QPen(Ink, width + 2 * outline, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(a, b);
        p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(a, b);
    };
    // Back leg, then front leg.
    limb(QPointF(15.6, 16.5), QPointF(15.6 + 2.6 * stride, 24.4), 3.0, dark);
    // The front leg swings opposite the back leg. At stride 1, the back foot ends at x 18.2 and
    // the front foot at x 9.8; at stride -1, they swap.
    limb(QPointF(12.4, 16.5), QPointF(12.4 - 2.6 * stride, 24.4), 3.0, mix(dark, armour, 0.4));
    p.setPen(ink(outline));
    p.setBrush(boot);
    // Boots are centred on each foot end: the offset is -1.8 and the width 4.2.
    p.drawRoundedRect(QRectF(15.6 + 2.6 * stride - 1.8, 23.6, 4.2, 1.9), 0.8, 0.8);
    p.drawRoundedRect(QRectF(12.4 - 2.6 * stride - 1.8, 23.6, 4.2, 1.9), 0.8, 0.8);
    // Back arm.
    limb(QPointF(11.2, 10.5), QPointF(12.6, 15.2), 2.4, dark);
    // Torso with chest plate and belt.
    QPainterPath torso;
    // A trapezoid that narrows from 8.8 units at the shoulders to 7.2 at the waist.
    torso.moveTo(9.6, 9.2);
    torso.lineTo(18.4, 9.2);
    torso.lineTo(17.6, 17.2);
    torso.lineTo(10.4, 17.2);
    torso.closeSubpath();
    p.setPen(ink(outline));
    p.setBrush(armour);
    p.drawPath(torso);
    p.setPen(Qt::NoPen);
    // The lighter chest plate, then the belt across the bottom of the torso.
    p.setBrush(QColor(0x9b, 0xae, 0x5c));
    p.drawRoundedRect(QRectF(11.2, 10.4, 5.6, 3.6), 1, 1);
    p.setBrush(QColor(0x5a, 0x3d, 0x22));
    p.drawRect(QRectF(10.3, 15.6, 7.4, 1.5));
    // Head: helmet with a glowing visor.
    p.setPen(ink(outline));
    p.setBrush(dark);
    // Helmet first, then the visor strip drawn over it.
    p.drawEllipse(QPointF(14, 5.6), 3.5, 3.6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xcf, 0x4a));
    p.drawRoundedRect(QRectF(12.6, 4.5, 4.6, 1.8), 0.8, 0.8);
    // Gun and the arm that holds it.
    p.save();
    // The gun is drawn in a frame pivoting at the shoulder. With y pointing down, positive aim
    // turns the muzzle downward, so aim -9 raises it and 6 lowers it.
    p.translate(15.5, 12.6);
    p.rotate(aim);
    p.setPen(ink(outline));
    p.setBrush(QColor(0x55, 0x5d, 0x68));
    // The barrel runs along +x from the pivot, and its muzzle glow sits just past the 9.6-unit
    // end.
    p.drawRect(QRectF(0, -1.1, 9.6, 2.2));
    p.setBrush(QColor(0x8d, 0x97, 0xa3));
    p.drawRect(QRectF(2, -1.9, 4.2, 0.8));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0x9f, 0x1c));
    p.drawEllipse(QPointF(9.9, 0), 0.9, 0.9);
    p.restore();
    // The front arm is drawn after restore(), in unrotated coordinates, so it stays in place over
    // the gun whatever the aim.
    limb(QPointF(17, 10.4), QPointF(18.4, 13.0), 2.4, armour);
}

void bricks(QPainter &p)
{
    // One shade step per brick; the factor 0.82 + 0.07 * t spans 0.82 to 1.17, and the index wraps
    // by modulo.
    static const std::array<int, 12> tints = {0, 3, 1, 4, 2, 5, 3, 0, 5, 1, 2, 4};
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3b, 0x2a, 0x20));
    p.drawRect(QRectF(0, 0, 28, 28));
    int n = 0;
    for (int row = 0; row < 4; ++row) {
        const qreal y = row * 7;
        // Odd rows shift by half a brick, with a 14-unit pitch, for a running bond. Starting at -7
        // lets a partial brick cover the left edge: row 0 holds bricks at x 0 and 14, and row 1 at
        // -7, 7 and 21.
        const qreal offset = row % 2 ? -7 : 0;
        // n counts bricks across all rows, so the tints and pit positions vary from brick to brick
        // rather than repeating each row.
        for (qreal x = offset; x < 28; x += 14, ++n) {
            const QRectF brick(x + 0.6, y + 0.6, 12.8, 5.8);
            const QColor base = shade(QColor(0x9a, 0x55, 0x2e), 0.82 + 0.07 * tints[n % tints.size()]);
            p.setBrush(base);
            p.drawRect(brick);
            // A 1-unit lighter strip on top and a darker one along the bottom give each brick a
            // bevel.
            p.setBrush(shade(base, 1.25));
            p.drawRect(QRectF(brick.left(), brick.top(), brick.width(), 1.0));
            p.setBrush(shade(base, 0.7));
            p.drawRect(QRectF(brick.left(), brick.bottom() - 1.0, brick.width(), 1.0));
            // A few pits so the surface reads as stone at full detail.
            p.setBrush(shade(base, 0.78));
            // Pit positions shift with n % 3 and n % 2, so neighbouring bricks do not share the
            // same pattern.
            p.drawEllipse(QPointF(brick.left() + 3 + (n % 3) * 3.1, brick.top() + 2.6), 0.7, 0.55);
            p.drawEllipse(QPointF(brick.left() + 9.5 - (n % 2) * 2.2, brick.top() + 3.6), 0.55, 0.45);
        }
    }
}

void sky(QPainter &p)
{
    p.setPen(Qt::NoPen);
    // The gradient stops at y 21 and pads below; the hills cover the rest of the square.
    p.setBrush(vertical(0, 21, QColor(0x1d, 0x4e, 0x9e), QColor(0x8c, 0xbd, 0xea)));
    p.drawRect(QRectF(0, 0, 28, 22));
    // A radial glow fading to transparent around the sun, then the solid sun disc.
    QRadialGradient glow(QPointF(21, 7), 7);
    glow.setColorAt(0, QColor(0xff, 0xf6, 0xc8, 230));
    glow.setColorAt(1, QColor(0xff, 0xf6, 0xc8, 0));
    p.setBrush(glow);
    p.drawEllipse(QPointF(21, 7), 7, 7);
    p.setBrush(QColor(0xff, 0xf3, 0xb0));
    p.drawEllipse(QPointF(21, 7), 2.6, 2.6);
    // Draws one cloud around (x, y), with every size multiplied by s: a flat grey base under three
    // white puffs.
    auto cloud = [&](qreal x, qreal y, qreal s) {
        p.setBrush(QColor(0xb8, 0xc8, 0xdc));
        p.drawRoundedRect(QRectF(x - 4.6 * s, y + 0.4 * s, 9.6 * s, 2.4 * s), 1.2 * s, 1.2 * s);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(x - 2.2 * s, y + 0.6 * s), 2.4 * s, 1.8 * s);
        p.drawEllipse(QPointF(x + 0.6 * s, y - 0.4 * s), 2.8 * s, 2.4 * s);
        p.drawEllipse(QPointF(x + 3.0 * s, y + 0.8 * s), 2.0 * s, 1.5 * s);
    };
    cloud(8, 7.5, 1.0);
    cloud(16, 15, 0.8);
    // Closed along the bottom and both sides, so the ridge fills down to y 28.
    QPainterPath hills;
    hills.moveTo(0, 28);
    hills.lineTo(0, 21);
    hills.lineTo(5, 17.5);
    hills.lineTo(9, 20);
    hills.lineTo(15, 15.5);
    hills.lineTo(21, 20.5);
    hills.lineTo(24, 18.5);
    hills.lineTo(28, 21);
    hills.lineTo(28, 28);
    hills.closeSubpath();
    p.setBrush(vertical(15, 28, QColor(0x44, 0x55, 0x48), QColor(0x22, 0x2c, 0x26)));
    p.drawPath(hills);
}

// ---- Lightmap --------------------------------------------------------------------------

void lit_wall(QPainter &p, bool colour, int flicker)
{
    // Stone blocks in a neutral grey, then the light multiplied over them.
    p.setPen(Qt::NoPen);
    // Dark mortar behind the blocks, showing through the 1-unit gaps between them.
    p.setBrush(QColor(0x55, 0x55, 0x55));
    p.drawRect(QRectF(0, 0, 28, 28));
    static const std::array<int, 10> tints = {2, 0, 3, 1, 4, 2, 0, 3, 1, 4};
    int n = 0;
    for (int row = 0; row < 4; ++row) {
        // Odd rows shift by half the 9-unit pitch, as the bricks do.
        const qreal offset = row % 2 ? -4.5 : 0;
        for (qreal x = offset; x < 28; x += 9, ++n) {
            // Grey levels from 0xa0 up to 0xa0 + 32, tilted slightly warm by taking 4 and 10 off
            // green and blue.
            const int g = 0xa0 + 8 * tints[n % tints.size()];
            p.setBrush(QColor(g, g - 4, g - 10));
            p.drawRect(QRectF(x + 0.5, row * 7 + 0.5, 8, 6));
        }
    }
    const QPointF lamp(14, 6.5);
    // flicker 0, 1 and 2 give light radii of 14, 17.5 and 21, so the lit area grows frame by
    // frame.
    const qreal radius = 14 + 3.5 * flicker;
    QRadialGradient light(lamp, radius);
    if (colour) {
        light.setColorAt(0, QColor(0xff, 0xe2, 0xa8));
        light.setColorAt(0.45, QColor(0xf0, 0x96, 0x3c));
        light.setColorAt(1, QColor(0x3c, 0x1c, 0x10));
    } else {
        light.setColorAt(0, QColor(0xff, 0xff, 0xff));
        light.setColorAt(0.45, QColor(0xb0, 0xb0, 0xb0));
        light.setColorAt(1, QColor(0x26, 0x26, 0x26));
    }
    // Multiply keeps the blocks where the light is white and darkens them towards the rim colour,
    // the way a lightmap scales texture brightness.
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    p.setBrush(light);
    p.drawRect(QRectF(0, 0, 28, 28));
    if (colour) {
        // A second, blue light low on the right: the point of a coloured lightmap.
        QRadialGradient blue(QPointF(25, 25), 11);
        blue.setColorAt(0, QColor(0x6a, 0xa8, 0xff, 200));
        blue.setColorAt(1, QColor(0x6a, 0xa8, 0xff, 0));
        // Screen only brightens, so the blue adds light without darkening what the warm lamp lit.
        p.setCompositionMode(QPainter::CompositionMode_Screen);
        p.setBrush(blue);
        p.drawRect(QRectF(0, 0, 28, 28));
    }
    // Normal blending returns for the lamp fixture and halo, which are painted on top and not
    // multiplied.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QColor bulb = colour ? QColor(0xff, 0xc8, 0x6e) : QColor(0xff, 0xff, 0xff);
    // The halo grows by one unit per flicker step, matching the light's change.
    QRadialGradient halo(lamp, 5 + flicker);
    halo.setColorAt(0, QColor(bulb.red(), bulb.green(), bulb.blue(), 200));
    halo.setColorAt(1, QColor(bulb.red(), bulb.green(), bulb.blue(), 0));
    p.setBrush(halo);
    p.drawEllipse(lamp, 5.0 + flicker, 5.0 + flicker);
    p.setPen(ink(0.8));
    p.setBrush(QColor(0x5b, 0x62, 0x6b));
    // A housing hanging from the scene's top edge, with the bulb just below it.
    p.drawRect(QRectF(lamp.x() - 3, 0, 6, 3.4));
    p.setBrush(bulb);
    p.drawEllipse(QPointF(lamp.x(), 4.2), 2.0, 1.7);
}

// ---- Small icons -------------------------------------------------------------------------

void speaker(QPainter &p, bool on)
{
    QPainterPath body;
    // A rectangle joined to a cone opening to the right.
    body.moveTo(5, 12.5);
    body.lineTo(10, 12.5);
    body.lineTo(16, 7);
    body.lineTo(16, 25);
    body.lineTo(10, 19.5);
    body.lineTo(5, 19.5);
    body.closeSubpath();
    const QColor top(0x6a, 0x76, 0x86), bottom(0x33, 0x3b, 0x46);
    p.setPen(ink(1.0));
    // Off: the same gradient greyed and lightened, so it sits back on the grey tile.
    p.setBrush(on ? vertical(7, 25, top, bottom)
                  : vertical(7, 25, grey(top).lighter(130), grey(bottom).lighter(150)));
    p.drawPath(body);
    // A thin translucent highlight along the cone's upper edge.
    p.setPen(QPen(QColor(255, 255, 255, 90), 0.8));
    p.drawLine(QPointF(10.6, 13.5), QPointF(15, 9.4));
    // Arcs spread right from just past the cone, only when sound is on.
    if (on)
        sound_arcs(p, QPointF(16.5, 16), 0, {4.5, 8.5, 12.5}, 80);
}

void disc(QPainter &p, bool on)
{
    const QPointF c(14, 17.5);
    const qreal r = 10.5;
    if (on) {
        // A conical gradient starting at 30 degrees, cycling through pastel tints to suggest a
        // disc's rainbow sheen.
        QConicalGradient shine(c, 30);
        shine.setColorAt(0.00, QColor(0xe8, 0xee, 0xf4));
        shine.setColorAt(0.15, QColor(0x9f, 0xe0, 0xf0));
        shine.setColorAt(0.30, QColor(0xd6, 0xdc, 0xe4));
        shine.setColorAt(0.50, QColor(0xf4, 0xc6, 0xe8));
        shine.setColorAt(0.65, QColor(0xd6, 0xdc, 0xe4));
        shine.setColorAt(0.80, QColor(0xff, 0xe6, 0x9a));
        shine.setColorAt(1.00, QColor(0xe8, 0xee, 0xf4));
        p.setBrush(shine);
    } else {
        p.setBrush(vertical(7, 28, QColor(0xcf, 0xcf, 0xcf), QColor(0x9c, 0x9c, 0x9c)));
    }
    p.setPen(ink(1.0));
    p.drawEllipse(c, r, r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 50), 0.7));
    // A faint ring around the centre, then the hub, filled with the tile's bottom colour so it
    // reads as a hole through the disc.
    p.drawEllipse(c, 4.6, 4.6);
    p.setPen(ink(0.9));
    p.setBrush(on ? TileOnBottom : TileOffBottom);
    p.drawEllipse(c, 2.1, 2.1);
    if (on) {
        // A note above the disc: the disc is playing music.
        p.setPen(QPen(TileOnTop, 3.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(27, 4), QPointF(27, 13.5));
        p.setPen(QPen(Signal, 1.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(27, 4), QPointF(27, 13.5));
        QPainterPath flag;
        flag.moveTo(27, 4);
        flag.cubicTo(QPointF(28.5, 6.5), QPointF(31, 6.8), QPointF(29.8, 10));
        p.setBrush(Qt::NoBrush);
        p.drawPath(flag);
        p.save();
        // The note head is an ellipse tilted -22 degrees at the stem's foot.
        p.translate(25, 13.8);
        p.rotate(-22);
        p.setPen(QPen(TileOnTop, 1.2));
        p.setBrush(Signal);
        p.drawEllipse(QPointF(0, 0), 2.7, 2.0);
        p.restore();
    }
}

void shoe(QPainter &p, QPointF at, qreal angle, const QColor &fill)
{
    // `at` is the pivot: a sole ellipse above and a heel ellipse below, both turned by `angle`.
    p.save();
    p.translate(at);
    p.rotate(angle);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(-3.1, -7.4, 6.2, 9.6));
    p.drawEllipse(QRectF(-2.5, 3.1, 5.0, 4.6));
    p.restore();
}

void prints(QPainter &p, bool on)
{
    // Brown prints when on, grey when off.
    const QColor fill = on ? QColor(0x5a, 0x40, 0x2e) : QColor(0x95, 0x95, 0x95);
    shoe(p, QPointF(10.5, 20), -14, fill);
    shoe(p, QPointF(20, 11), -14, fill);
    if (on) {
        // Each print gets two arcs pointing away from it, towards the lower right and upper left.
        sound_arcs(p, QPointF(21.5, 21), -30, {3.0, 6.0}, 80, 1.5);
        sound_arcs(p, QPointF(12, 10.5), 150, {3.0, 6.0}, 80, 1.5);
    }
}

void computer_mouse(QPainter &p, bool on)
{
    const QRectF body(9.5, 10, 13, 19);
    // Cable drawn first, so the body covers its start; its pen is grey when the mouse is off.
    p.setPen(QPen(on ? Ink : QColor(0x70, 0x70, 0x70), 1.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath cable;
    cable.moveTo(16, 10);
    cable.cubicTo(QPointF(16, 5), QPointF(22, 7), QPointF(23, 3.2));
    p.drawPath(cable);
    p.setPen(ink(1.0));
    p.setBrush(on ? vertical(10, 29, QColor(0xf4, 0xf6, 0xf8), QColor(0xb8, 0xc0, 0xc8))
                  : vertical(10, 29, QColor(0xd2, 0xd2, 0xd2), QColor(0xa0, 0xa0, 0xa0)));
    p.drawRoundedRect(body, 6.5, 6.5);
    // Left button lit while the mouse is on.
    QPainterPath left;
    left.moveTo(16, 10);
    // Starting at the top centre, arcTo sweeps 90 to 180 degrees around the body's upper 13 x 13
    // rounding; the path then runs down to y 17 and back across to the centre line, closing the
    // left button.
    left.arcTo(QRectF(9.5, 10, 13, 13), 90, 90);
    left.lineTo(9.5, 17);
    left.lineTo(16, 17);
    left.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(on ? Signal : QColor(0x8a, 0x8a, 0x8a));
    p.drawPath(left);
    p.setPen(ink(0.8));
    // The button divider and the line below both buttons.
    p.drawLine(QPointF(16, 10.3), QPointF(16, 17));
    p.drawLine(QPointF(9.8, 17), QPointF(22.2, 17));
    // The body outline is drawn again, because the button fill was painted over part of the first
    // one.
    p.setBrush(Qt::NoBrush);
    p.setPen(ink(1.0));
    p.drawRoundedRect(body, 6.5, 6.5);
}

// A soldier's head: 0 at rest, 1 and 2 shouting louder.
void soldier(QPainter &p, int shout)
{
    p.save();
    // Only at level 2: a -7 degree tilt about (15, 20). The back-translation is by 21 rather than
    // 20, which also lifts the head one unit: point (15, 21) maps to (15, 20).
    if (shout == 2) {
        p.translate(15, 20);
        p.rotate(-7);
        p.translate(-15, -21);
    }
    const QColor skin(0xd4, 0xa1, 0x7b), helmet(0x56, 0x63, 0x34), plate(0x8e, 0x98, 0xa4);
    // Face and jaw.
    QPainterPath face;
    face.moveTo(9.2, 12);
    face.lineTo(22.8, 12);
    face.lineTo(22.4, 22);
    face.quadTo(21.6, 27.6, 16, 28);
    face.quadTo(10.4, 27.6, 9.6, 22);
    face.closeSubpath();
    p.setPen(ink(1.0));
    p.setBrush(skin);
    p.drawPath(face);
    // The metal cheek plate with its red eye: what makes him one of the enemy's grunts.
    QPainterPath cheek;
    cheek.moveTo(9.3, 13);
    cheek.lineTo(14.4, 13);
    cheek.lineTo(14.4, 18.2);
    cheek.lineTo(11.4, 21.2);
    cheek.lineTo(9.7, 21.2);
    cheek.closeSubpath();
    p.setBrush(plate);
    p.drawPath(cheek);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0x3b, 0x2f));
    p.drawEllipse(QPointF(12, 15.8), 1.45, 1.2);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QPointF(11.6, 15.4), 0.45, 0.4);
    // The other eye and the brows: level at rest, drawn down when he shouts.
    p.setBrush(Ink);
    // Any nonzero shout narrows the eye from 1.1 to 0.8 high.
    p.drawEllipse(QPointF(19.3, 15.9), 1.1, shout ? 0.8 : 1.1);
    p.setPen(QPen(Ink, 1.3, Qt::SolidLine, Qt::RoundCap));
    if (shout)
        p.drawLine(QPointF(17.2, 13.4), QPointF(21.2, 14.6));
    else
        p.drawLine(QPointF(17.4, 13.8), QPointF(21.2, 13.8));
    // Mouth.
    if (shout == 0) {
        p.drawLine(QPointF(14.2, 23.6), QPointF(18.6, 23.6));
    } else {
        // The mouth grows with the shout level, and each open mouth gets a strip of teeth along
        // its top.
        const QRectF mouth = shout == 1 ? QRectF(13.6, 21.6, 5.2, 4.0) : QRectF(12.8, 20.8, 6.8, 5.8);
        p.setPen(ink(0.9));
        p.setBrush(QColor(0x5a, 0x16, 0x12));
        p.drawEllipse(mouth);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xf2, 0xee, 0xe6));
        p.drawRect(QRectF(mouth.left() + 1.2, mouth.top() + 0.55, mouth.width() - 2.4, 0.9));
    }
    // Helmet over the brow.
    QPainterPath dome;
    dome.moveTo(7.2, 13.4);
    // A cubic dome drawn after the face, so it covers the face's top edge and the brow.
    dome.cubicTo(QPointF(6.6, 3.0), QPointF(25.4, 3.0), QPointF(24.8, 13.4));
    dome.closeSubpath();
    p.setPen(ink(1.0));
    p.setBrush(vertical(4, 13.4, helmet.lighter(125), helmet));
    p.drawPath(dome);
    p.setPen(QPen(QColor(255, 255, 255, 80), 0.9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11, 7.2), QPointF(14.6, 5.8));
    // Restores before the arcs, so they are not tilted with the head at level 2.
    p.restore();
    // Level 1 shouts to the right only; level 2 shouts both ways.
    if (shout == 1)
        sound_arcs(p, QPointF(22, 23), -10, {4.0, 7.0}, 70, 1.5);
    if (shout == 2) {
        sound_arcs(p, QPointF(22, 22), -10, {4.0, 7.0}, 70, 1.5);
        sound_arcs(p, QPointF(10, 23), 190, {4.0, 7.0}, 70, 1.5);
    }
}

// ---- The gun view: one perspective for corridor and gun ----------------------------------

struct V3
{
    // A point in the eye's space, in the same units as the corridor and gun models.
    qreal x, y, z;
};

// The eye at the origin looking along +z, x to the right and y down; the sight line meets
// the panel at its crosshair.
struct Camera
{
    QPointF centre;
    qreal focal;
    // Pinhole projection; z must be positive. With focal 110, point (9, 6, 12) lands 82.5 right of
    // and 55 below `centre`.
    QPointF operator()(const V3 &v) const { return centre + QPointF(focal * v.x / v.z, focal * v.y / v.z); }
    QPolygonF quad(const V3 &a, const V3 &b, const V3 &c, const V3 &d) const
    {
        // Projects four corners in the order given, so a face's winding is kept.
        return QPolygonF({(*this)(a), (*this)(b), (*this)(c), (*this)(d)});
    }
};

// In panel units, shared by the corridor and both guns so their perspectives match.
constexpr qreal Focal = 110;
// The crosshair's place in the panel, and the point the corridor recedes towards.
const QPointF SightInPanel(121, 109);
// Where the right gun's picture stands in the panel at the sliders' middle positions.
const QPointF RightGunInPanel(136, 112);

void corridor(QPainter &p)
{
    // Centred on the sight, so the corridor's vanishing point sits under the crosshair.
    const Camera cam{SightInPanel, Focal};
    // The corridor's extents in eye space: y points down, so the ceiling at -7 is above the eye
    // and the floor at 6 is below it.
    const qreal left = -9, right = 9, ceiling = -7, floor = 6, back = 48;
    // Depth bands that grow with distance; the nearest starts at 1.2, which keeps z well clear of
    // zero in the projection.
    const std::array<qreal, 9> slices = {1.2, 3, 5, 8, 12, 17, 24, 33, back};
    const QColor wall(0x7a, 0x63, 0x4e), roof(0x4a, 0x43, 0x3c), ground(0x66, 0x58, 0x4a);
    // Fades towards near-black with depth and reaches it fully at z 56. For the last band's
    // middle, z 40.5, the blend is about 0.72.
    auto dim = [&](const QColor &c, qreal z) {
        return mix(c, QColor(0x14, 0x11, 0x0f), std::min(1.0, z / 56));
    };

    p.setPen(Qt::NoPen);
    // Each band paints its ceiling, floor and both walls; farther bands project smaller and sit
    // inside nearer ones, so the order needs no sorting.
    for (size_t i = 0; i + 1 < slices.size(); ++i) {
        const qreal a = slices[i], b = slices[i + 1], m = (a + b) / 2;
        p.setBrush(dim(roof, m));
        p.drawPolygon(
            cam.quad({left, ceiling, a}, {right, ceiling, a}, {right, ceiling, b}, {left, ceiling, b}));
        // Alternate floor bands are shaded 0.9, giving rows across the floor.
        p.setBrush(dim(i % 2 ? ground : shade(ground, 0.9), m));
        p.drawPolygon(cam.quad({left, floor, a}, {right, floor, a}, {right, floor, b}, {left, floor, b}));
        p.setBrush(dim(wall, m));
        p.drawPolygon(cam.quad({left, ceiling, a}, {left, floor, a}, {left, floor, b}, {left, ceiling, b}));
        p.drawPolygon(
            cam.quad({right, ceiling, a}, {right, floor, a}, {right, floor, b}, {right, ceiling, b}));
        // A darker band along the foot of each wall.
        p.setBrush(dim(shade(wall, 0.7), m));
        // A band from y 3.5 down to the floor on each wall.
        p.drawPolygon(cam.quad({left, 3.5, a}, {left, floor, a}, {left, floor, b}, {left, 3.5, b}));
        p.drawPolygon(cam.quad({right, 3.5, a}, {right, floor, a}, {right, floor, b}, {right, 3.5, b}));
    }
    // A walkway stripe down the middle of the floor.
    p.setBrush(QColor(0x2a, 0x24, 0x1f, 150));
    // One quad from the nearest to the farthest depth, painted after the floor so it lies over it.
    p.drawPolygon(cam.quad({-1.6, floor, 1.2}, {1.6, floor, 1.2}, {1.6, floor, back}, {-1.6, floor, back}));
    // Ribs where the wall panels meet, and lamps along the ceiling.
    for (size_t i = 1; i + 1 < slices.size(); ++i) {
        const qreal z = slices[i];
        // Ribs thin with distance: at z 3 the width is 3, and at z 33 it is 9 / 33 ≈ 0.27, raised
        // to 0.6 by the max.
        p.setPen(QPen(QColor(0x1a, 0x15, 0x12, 200), std::max(0.6, 9 / z), Qt::SolidLine, Qt::FlatCap));
        p.drawLine(cam({left, ceiling, z}), cam({left, floor, z}));
        p.drawLine(cam({right, ceiling, z}), cam({right, floor, z}));
        p.drawLine(cam({left, ceiling, z}), cam({right, ceiling, z}));
        p.setPen(Qt::NoPen);
        // Each lamp spans 35% to 55% of its band and dulls towards grey by lamp / 70.
        const qreal lamp = z + (slices[i + 1] - z) * 0.35, lampEnd = z + (slices[i + 1] - z) * 0.55;
        p.setBrush(mix(QColor(0xff, 0xf0, 0xc0), QColor(0x60, 0x58, 0x48), std::min(1.0, lamp / 70)));
        p.drawPolygon(cam.quad({-2.2, ceiling, lamp}, {2.2, ceiling, lamp}, {2.2, ceiling, lampEnd},
                               {-2.2, ceiling, lampEnd}));
    }
    // The far wall and its doorway, lit from above: dark where the sight line points.
    p.setBrush(QColor(0x2c, 0x25, 0x20));
    // The end wall closes the corridor, painted after the bands so it covers their far edges.
    p.drawPolygon(
        cam.quad({left, ceiling, back}, {right, ceiling, back}, {right, floor, back}, {left, floor, back}));
    p.setBrush(QColor(0x0e, 0x0b, 0x0a));
    const QPolygonF door =
        cam.quad({-3.6, -3.2, back}, {3.6, -3.2, back}, {3.6, floor, back}, {-3.6, floor, back});
    p.drawPolygon(door);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xff, 0x8a, 0x2a), 1.1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // Runs from bottom left up to top left, across to top right and down to bottom right, framing
    // three sides of the door and leaving the floor edge open.
    p.drawPolyline(QPolygonF({door[3], door[0], door[1], door[2]}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0x3b, 0x2f));
    // A red light just above the doorway, on the sight line.
    p.drawEllipse(cam({0, -4.6, back}), 1.4, 1.0);
}

// The gun's own frame: its parts are laid out along +z, then turned about `pivot` so that
// it points a little left and up, towards the sight line ahead, as a held gun does.
struct Pose
{
    // The point the gun turns about.
    V3 pivot;
    // Pitch and yaw applied by turn(); positive pitch raises +z towards -y, and positive yaw
    // swings +z towards -x.
    qreal yaw, pitch; // radians
    // Rotates about the origin, pitch about the x axis first and then yaw about the y axis. On its
    // own it turns directions such as face normals; operator() adds the pivot.
    V3 turn(const V3 &v) const
    {
        const qreal y = v.y * std::cos(pitch) - v.z * std::sin(pitch);
        const qreal z1 = v.y * std::sin(pitch) + v.z * std::cos(pitch);
        return {v.x * std::cos(yaw) - z1 * std::sin(yaw), y, v.x * std::sin(yaw) + z1 * std::cos(yaw)};
    }
    // Moves to the pivot, turns, and moves back, so the pivot itself stays fixed.
    V3 operator()(const V3 &v) const
    {
        const V3 t = turn({v.x - pivot.x, v.y - pivot.y, v.z - pivot.z});
        return {t.x + pivot.x, t.y + pivot.y, t.z + pivot.z};
    }
};

qreal dot(const V3 &a, const V3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

struct BoxLook
{
    // Fill colours by face direction; the two side faces share `side` and the near and far ends
    // share `front`.
    QColor top, side, front, bottom;
};

// The faces of a box that the eye (at the origin) can see, with ink edges.
void box(QPainter &p, const Camera &cam, const Pose &pose, V3 lo, V3 hi, const BoxLook &look,
         qreal edge = 0.9)
{
    auto corner = [&](int i) {
        // Bit 0 of i picks x, bit 1 picks y and bit 2 picks z, each from lo or hi: corner 5 is
        // (hi.x, lo.y, hi.z).
        return pose({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    };
    struct Face
    {
        std::array<int, 4> corners;
        V3 normal;
        QColor colour;
    };
    // `top` is the lo.y face, since y points down, and the lo.z `front` face looks back towards
    // the eye. Each face lists its corners in order around its edge.
    const Face faces[] = {
        {{0, 1, 5, 4}, {0, -1, 0}, look.top},   {{2, 3, 7, 6}, {0, 1, 0}, look.bottom},
        {{0, 2, 6, 4}, {-1, 0, 0}, look.side},  {{1, 3, 7, 5}, {1, 0, 0}, look.side},
        {{0, 1, 3, 2}, {0, 0, -1}, look.front}, {{4, 5, 7, 6}, {0, 0, 1}, look.front},
    };
    p.setPen(QPen(Ink, edge, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const Face &f : faces) {
        // Corners 0 and 2 of each face are diagonal, so their midpoint is the face's centre.
        const V3 c0 = corner(f.corners[0]), c2 = corner(f.corners[2]);
        const V3 middle{(c0.x + c2.x) / 2, (c0.y + c2.y) / 2, (c0.z + c2.z) / 2};
        // With the eye at the origin, a face can be seen only when its turned normal points back
        // towards the eye, so the dot product with its centre is negative; edge-on faces are
        // skipped too. Visible faces of one convex box do not overlap, so callers only need to
        // order whole boxes.
        if (dot(pose.turn(f.normal), middle) >= 0)
            continue;
        p.setBrush(f.colour);
        p.drawPolygon(
            cam.quad(corner(f.corners[0]), corner(f.corners[1]), corner(f.corners[2]), corner(f.corners[3])));
    }
}

// The outline that wraps a set of points.
QPolygonF hull(std::vector<QPointF> points)
{
    // Monotone chain: points sorted by x, then y, build the lower and upper chains of the convex
    // hull.
    std::sort(points.begin(), points.end(), [](const QPointF &a, const QPointF &b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    // Positive when o → a → b turns counter-clockwise in x-right, y-up terms.
    auto cross = [](QPointF o, QPointF a, QPointF b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
    };
    // 2n slots are enough for both chains.
    std::vector<QPointF> out(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        // <= 0 also drops collinear points, so straight runs keep only their ends.
        while (k >= 2 && cross(out[k - 2], out[k - 1], points[i]) <= 0)
            --k;
        out[k++] = points[i];
    }
    // t = k + 1 stops the upper chain from popping back into the finished lower chain.
    for (size_t i = points.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(out[k - 2], out[k - 1], points[i]) <= 0)
            --k;
        out[k++] = points[i];
    }
    // The last point added repeats the first, so it is dropped.
    out.resize(k > 0 ? k - 1 : 0);
    return QPolygonF(QList<QPointF>(out.begin(), out.end()));
}

// A round part along the gun (barrel, ring, cell), shaded across its axis, lit from above.
void cylinder(QPainter &p, const Camera &cam, const Pose &pose, qreal cx, qreal cy, qreal r, qreal z0,
              qreal z1, const QColor &light, const QColor &dark, qreal edge = 0.9)
{
    // Each end circle becomes 32 points; the hull of both projected rings gives the cylinder's
    // outline from any viewing angle.
    constexpr int Steps = 32;
    std::vector<QPointF> points;
    QPolygonF nearEnd;
    for (int i = 0; i < Steps; ++i) {
        const qreal a = 2 * std::numbers::pi * i / Steps;
        const qreal x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        // The near ring is kept as its own polygon for the end cap, and both rings go into the
        // hull.
        nearEnd << cam(pose({x, y, z0}));
        points.push_back(nearEnd.back());
        points.push_back(cam(pose({x, y, z1})));
    }
    const QPointF a = cam(pose({cx, cy, z0})), b = cam(pose({cx, cy, z1}));
    const QPointF d = b - a;
    // Guards against dividing by zero when the axis points straight at the eye and projects to a
    // single point.
    const qreal length = std::max<qreal>(std::hypot(d.x(), d.y()), 1e-6);
    QPointF up(-d.y() / length, d.x() / length);
    // Flipped so that `up` points up on screen, which puts the light colour on top whichever way
    // the axis runs.
    if (up.y() > 0)
        up = -up;
    // The projected radius at the near end: r 1 at a depth near 14.5 gives about 110 / 14.5 ≈ 7.6
    // units each side of the axis.
    const qreal half = cam.focal * r / pose({cx, cy, z0}).z;
    // The gradient runs across the axis, not along it, from the lit top edge to the dark bottom
    // edge.
    QLinearGradient shading(a + up * half, a - up * half);
    shading.setColorAt(0, light);
    shading.setColorAt(0.3, light.lighter(115));
    shading.setColorAt(1, dark);
    p.setPen(QPen(Ink, edge, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(shading);
    p.drawPolygon(hull(points));
    const V3 centre = pose({cx, cy, z0});
    // The same facing test as box(): the near cap is drawn only when its -z face points towards
    // the eye.
    if (dot(pose.turn({0, 0, -1}), centre) < 0) {
        p.setBrush(mix(light, dark, 0.55));
        p.drawPolygon(nearEnd);
    }
}

// The gun held in the right hand, seen by the same eye as the corridor; `origin` is where
// this picture's top left stands in the panel.
void right_hand_gun(QPainter &p, QPointF origin)
{
    // The camera centre is given relative to this picture, so when the picture stands at `origin`
    // the projection matches the corridor's. Here (121, 109) - (136, 112) = (-15, -3), so the
    // sight line lies just left of and above the picture's corner.
    const Camera cam{SightInPanel - origin, Focal};
    // Pivot at the grip; 0.16 and 0.10 radians are about 9 and 6 degrees, turning the muzzle left
    // and up.
    const Pose pose{{6.0, 5.5, 7.0}, 0.16, 0.10};
    const QColor metal(0x86, 0x8f, 0x9b);
    const BoxLook steel{metal.lighter(130), metal, shade(metal, 0.75), shade(metal, 0.6)};
    const BoxLook dark{QColor(0x5c, 0x63, 0x6d), QColor(0x3e, 0x44, 0x4c), QColor(0x2e, 0x33, 0x39),
                       QColor(0x24, 0x28, 0x2d)};
    const QColor glove(0x4e, 0x38, 0x27);
    const BoxLook hand{glove.lighter(135), glove, shade(glove, 0.8), shade(glove, 0.6)};

    // Back to front along the sight line, so nearer parts cover farther ones. The whole gun
    // stays inside its picture, so it shows whole wherever the sliders move it.
    cylinder(p, cam, pose, 6.0, 4.6, 1.0, 14.5, 23.0, QColor(0x70, 0x78, 0x84), QColor(0x25, 0x29, 0x2e));
    // Rings from the farthest to the nearest, each covering the barrel behind it.
    for (qreal z : {21.6, 19.4, 17.2})
        cylinder(p, cam, pose, 6.0, 4.6, 1.35, z, z + 0.8, QColor(0xa4, 0xad, 0xb8), QColor(0x3a, 0x40, 0x48),
                 0.7);
    // The hand sits inside the receiver's depth range, so the receiver is drawn over its upper
    // part.
    box(p, cam, pose, {4.9, 6.0, 8.4}, {7.6, 8.3, 11.2}, hand);      // gloved hand on the grip
    box(p, cam, pose, {4.0, 3.6, 7.0}, {8.0, 6.6, 15.0}, steel);     // receiver
    box(p, cam, pose, {4.9, 2.9, 8.2}, {7.1, 3.6, 14.0}, dark, 0.8); // top shroud
    // The charge display on the receiver's back.
    p.setPen(QPen(Ink, 0.6));
    p.setBrush(QColor(0x1f, 0x3a, 0x4a));
    // At z 7, the receiver's lo.z face, which box() leaves facing the eye.
    p.drawPolygon(
        cam.quad(pose({5.0, 4.2, 7.0}), pose({7.0, 4.2, 7.0}), pose({7.0, 5.4, 7.0}), pose({5.0, 5.4, 7.0})));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x58, 0xd6, 0xff));
    p.drawPolygon(cam.quad(pose({5.2, 4.45, 7.0}), pose({6.4, 4.45, 7.0}), pose({6.4, 5.15, 7.0}),
                           pose({5.2, 5.15, 7.0})));
    // Vents along the receiver's side.
    p.setPen(QPen(QColor(0x2e, 0x33, 0x39), 1.1, Qt::SolidLine, Qt::RoundCap));
    // At x 4.0, the receiver's left face.
    for (qreal z : {11.4, 12.4, 13.4})
        p.drawLine(cam(pose({4.0, 4.1, z})), cam(pose({4.0, 5.0, z})));
    // The energy cell on the left of the receiver, and the thumb over it.
    cylinder(p, cam, pose, 3.55, 5.75, 0.55, 8.4, 14.0, QColor(0xb8, 0xf4, 0xff), QColor(0x1a, 0x78, 0xb8),
             0.7);
    box(p, cam, pose, {3.6, 4.7, 7.6}, {4.4, 5.6, 10.0}, hand, 0.7);
    // A highlight along the receiver's upper left edge.
    p.setPen(QPen(QColor(255, 255, 255, 120), 1.2, Qt::SolidLine, Qt::RoundCap));
    // Inset slightly from the receiver's corner at (4.0, 3.6), so the line is not hidden by the
    // edge ink.
    p.drawLine(cam(pose({4.05, 3.65, 7.6})), cam(pose({4.05, 3.65, 14.6})));
    // The muzzle's glow.
    const QPointF tip = cam(pose({6.0, 4.6, 23.0}));
    QRadialGradient glow(tip, 8);
    glow.setColorAt(0, QColor(0xff, 0xe6, 0x90, 240));
    glow.setColorAt(0.35, QColor(0xff, 0x9a, 0x2a, 150));
    glow.setColorAt(1, QColor(0xff, 0x9a, 0x2a, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(tip, 8, 8);
}

// ---- Status strip digits ---------------------------------------------------------------

// A seven-segment digit 7 wide and 13 high at `at`.
void digit(QPainter &p, QPointF at, int value)
{
    // Bit s of a mask lights segments[s]; `value` indexes this table, so it must be 0..9.
    static const std::array<int, 10> masks = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
    // w and h are the digit's size, t the segment thickness and g the gap at each segment end.
    const qreal w = 7, h = 13, t = 1.7, g = 0.35;
    // A hexagonal bar with pointed ends along y, leaving g at each end so it does not touch the
    // uprights.
    auto horizontal = [&](qreal y) {
        return QPolygonF({QPointF(t / 2 + g, y), QPointF(t + g, y - t / 2), QPointF(w - t - g, y - t / 2),
                          QPointF(w - t / 2 - g, y), QPointF(w - t - g, y + t / 2),
                          QPointF(t + g, y + t / 2)});
    };
    // The same hexagon stood upright at x, running from y0 to y1.
    auto upright = [&](qreal x, qreal y0, qreal y1) {
        return QPolygonF({QPointF(x, y0 + g), QPointF(x + t / 2, y0 + t / 2 + g),
                          QPointF(x + t / 2, y1 - t / 2 - g), QPointF(x, y1 - g),
                          QPointF(x - t / 2, y1 - t / 2 - g), QPointF(x - t / 2, y0 + t / 2 + g)});
    };
    // In order: top, upper right, lower right, bottom, lower left, upper left, middle.
    const std::array<QPolygonF, 7> segments = {
        horizontal(t / 2),     upright(w - t / 2, t / 2, h / 2), upright(w - t / 2, h / 2, h - t / 2),
        horizontal(h - t / 2), upright(t / 2, h / 2, h - t / 2), upright(t / 2, t / 2, h / 2),
        horizontal(h / 2),
    };
    p.save();
    p.translate(at);
    p.setPen(Qt::NoPen);
    for (int s = 0; s < 7; ++s) {
        // Unlit segments are still drawn, faintly, so the digit shape shows through.
        p.setBrush(masks[value] & (1 << s) ? Amber : QColor(0xff, 0xff, 0xff, 22));
        p.drawPolygon(segments[s]);
    }
    p.restore();
}

void number(QPainter &p, QPointF at, int value, int digits)
{
    // Fills slots right to left, 8.5 apart, with the lowest digit in the last slot. 25 in two
    // slots draws 5 at +8.5 and 2 at 0; 5 gives 05, and any digits beyond `digits` are not shown.
    for (int i = digits - 1; i >= 0; --i, value /= 10)
        digit(p, at + QPointF(i * 8.5, 0), value % 10);
}

// Crosshair strokes: light over a dark rim, so they read on any part of the scene.
void crosshair_lines(QPainter &p, const std::function<void()> &paths)
{
    // The callback draws the same strokes twice: wide and dark, then narrow and light on top.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x10, 0x10, 0x10, 200), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    paths();
    p.setPen(QPen(QColor(0xff, 0xf2, 0x8a), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    paths();
}

} // namespace

void mipmap_player(QPainter &painter, const QRectF &area, int frame)
{
    const Design d(painter, area, 32, 32);
    // frame counts from 1. Poses cycle 0, 1, 2, and the level rises every three frames: frame 5
    // gives pose 1 at level 1.
    const int pose = (frame - 1) % 3, level = (frame - 1) / 3;
    static const qreal strides[] = {0.35, 1.0, -1.0}, aims[] = {0, -9, 6};
    // Keys 1 to 3, one per pose, so each pose's reduced images are cached apart from the bricks
    // (4) and sky (5).
    detailed_tile(painter, 1 + pose, level, [pose](QPainter &p) { marine(p, strides[pose], aims[pose]); });
}

void mipmap_texture(QPainter &painter, const QRectF &area, int frame)
{
    const Design d(painter, area, 32, 32);
    // Frame 1 is full detail; frames 2 and 3 are the 14 and 7 block levels.
    detailed_tile(painter, 4, frame - 1, bricks);
}

void mipmap_sky(QPainter &painter, const QRectF &area, int frame)
{
    const Design d(painter, area, 32, 32);
    detailed_tile(painter, 5, frame - 1, sky);
}

void lightmap(QPainter &painter, const QRectF &area, int frame)
{
    const Design d(painter, area, 32, 32);
    tile(painter, true);
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(SceneArea, 2.5, 2.5);
    // Clipped like a scene tile, but drawn directly with no caching or block reduction.
    painter.setClipPath(clip);
    painter.translate(SceneArea.topLeft());
    // Frames 1 to 3 are grey and 4 to 6 coloured, each cycling flicker 0 to 2: frame 5 is coloured
    // with flicker 1.
    lit_wall(painter, frame > 3, (frame - 1) % 3);
    painter.restore();
    tile_outline(painter);
}

void sound(QPainter &painter, const QRectF &area, int frame)
{
    const Design d(painter, area, 32, 32);
    // Only frame 1 shows sound on.
    const bool on = frame == 1;
    tile(painter, on);
    speaker(painter, on);
    if (!on)
        strike(painter);
    tile_outline(painter);
}

void cd(QPainter &painter, const QRectF &area, int frame)
{
    const Design d(painter, area, 32, 32);
    // Here the on state is frame 2, not frame 1 as in the other switches.
    const bool on = frame == 2;
    tile(painter, on);
    disc(painter, on);
    if (!on)
        strike(painter);
    tile_outline(painter);
}

void footsteps(QPainter &painter, const QRectF &area, int frame)
{
    const Design d(painter, area, 32, 32);
    const bool on = frame == 1;
    tile(painter, on);
    prints(painter, on);
    if (!on)
        strike(painter);
    tile_outline(painter);
}

void mouse(QPainter &painter, const QRectF &area, int frame)
{
    const Design d(painter, area, 32, 32);
    const bool on = frame == 1;
    tile(painter, on);
    computer_mouse(painter, on);
    if (!on)
        strike(painter);
    tile_outline(painter);
}

void grunt(QPainter &painter, const QRectF &area, int frame)
{
    const Design d(painter, area, 32, 32);
    tile(painter, true);
    painter.save();
    // Clipped to the tile, since the helmet and arcs reach its edge.
    painter.setClipPath(tile_shape());
    // Frames 1, 2 and 3 give shout levels 0, 1 and 2.
    soldier(painter, frame - 1);
    painter.restore();
    tile_outline(painter);
}

void gun_view(QPainter &painter, const QRectF &area, int)
{
    // The design size is the panel in the units SightInPanel uses; only the corridor is drawn, as
    // the guns and crosshairs have their own functions below.
    const Design d(painter, area, 241, 217);
    corridor(painter);
}

void gun_right(QPainter &painter, const QRectF &area, int)
{
    // Drawn with the picture's top left at RightGunInPanel, so it lines up with the corridor's
    // perspective.
    const Design d(painter, area, 140, 115);
    right_hand_gun(painter, RightGunInPanel);
}

void gun_left(QPainter &painter, const QRectF &area, int)
{
    // The left picture stands 172 to the left of the right one, which is where the right
    // picture lands when mirrored about the panel's middle: so the left gun is the right
    // one mirrored inside its own picture.
    const Design d(painter, area, 140, 115);
    // Flips x within the 140-unit picture, so x becomes 140 - x.
    painter.translate(140, 0);
    painter.scale(-1, 1);
    right_hand_gun(painter, RightGunInPanel);
}

void crosshair_x(QPainter &painter, const QRectF &area, int)
{
    // An 8 x 8 diagonal cross.
    const Design d(painter, area, 8, 8);
    crosshair_lines(painter, [&] {
        painter.drawLine(QPointF(1.4, 1.4), QPointF(6.6, 6.6));
        painter.drawLine(QPointF(6.6, 1.4), QPointF(1.4, 6.6));
    });
}

void crosshair_dot(QPainter &painter, const QRectF &area, int)
{
    // A solid 2 x 2 square with no rim, unlike the other two crosshairs.
    const Design d(painter, area, 2, 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0xf2, 0x8a));
    painter.drawRect(QRectF(0, 0, 2, 2));
}

void crosshair_angle(QPainter &painter, const QRectF &area, int)
{
    const Design d(painter, area, 8, 8);
    crosshair_lines(painter, [&] {
        // A chevron pointing up.
        painter.drawPolyline(QPolygonF({QPointF(1.3, 6.2), QPointF(4, 2.2), QPointF(6.7, 6.2)}));
    });
}

void status_strip(QPainter &painter, const QRectF &area, int)
{
    // The strip's own 119 x 23 design units.
    const Design d(painter, area, 119, 23);
    painter.setPen(QPen(QColor(0, 0, 0, 160), 1));
    painter.setBrush(QColor(0x14, 0x12, 0x10, 170));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 118, 22), 4, 4);

    // Ammunition: three shells.
    painter.setPen(QPen(Ink, 0.6));
    // Three shells 3.4 apart, each a red body over a brass base.
    for (int i = 0; i < 3; ++i) {
        const qreal x = 5 + i * 3.4;
        painter.setBrush(QColor(0xc8, 0x3a, 0x2a));
        painter.drawRoundedRect(QRectF(x, 7.5, 2.8, 7.5), 0.8, 0.8);
        painter.setBrush(QColor(0xd9, 0xb2, 0x4c));
        painter.drawRect(QRectF(x, 15, 2.8, 2.2));
    }
    // Fixed values: 25 ammo, then 100 health and 50 armour below.
    number(painter, QPointF(17, 5), 25, 2);

    // Health: a red cross on a white square.
    painter.setPen(QPen(Ink, 0.6));
    painter.setBrush(QColor(0xf4, 0xf1, 0xea));
    painter.drawRoundedRect(QRectF(38, 6, 11, 11), 1.5, 1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xd9, 0x34, 0x2b));
    painter.drawRect(QRectF(42, 7.8, 3, 7.4));
    painter.drawRect(QRectF(39.8, 10, 7.4, 3));
    number(painter, QPointF(51, 5), 100, 3);

    // Armour: a green vest.
    QPainterPath vest;
    // The vest outline with a notch at the neck, and a curved hem.
    vest.moveTo(81, 6.5);
    vest.lineTo(84, 6.5);
    vest.quadTo(85.5, 8.5, 87, 6.5);
    vest.lineTo(90, 6.5);
    vest.lineTo(90.5, 16);
    vest.quadTo(85.5, 18.5, 80.5, 16);
    vest.closeSubpath();
    painter.setPen(QPen(Ink, 0.6));
    painter.setBrush(QColor(0x5c, 0x8a, 0x3c));
    painter.drawPath(vest);
    number(painter, QPointF(94, 5), 50, 2);
}

} // namespace corvane::pictures
