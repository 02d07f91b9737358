// Draws the player's icons and start-page background with QPainter so the
// artwork stays reproducible and can be restyled by editing code instead of
// hand-touching bitmaps.
//
//   velmora_imagegen <output-dir> [--sheet <contact-sheet.png>]
//
// --sheet composes every picture just written, at 1x and enlarged, on the
// backgrounds the player shows them on, for a visual check.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QConicalGradient>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtMath>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// One palette for everything. The blues match the seek bar gradient so the
// transport row and the progress bar read as one family.
const QColor kAccent(0x1E, 0x90, 0xFF);
const QColor kAccentLight(0x5D, 0xCC, 0xFF);
const QColor kAccentDeep(0x18, 0x74, 0xCD);
const QColor kSlateTop(0x3B, 0x4B, 0x5F);
const QColor kSlateBottom(0x18, 0x21, 0x2C);
const QColor kGlyph(0xFF, 0xFF, 0xFF);
const QColor kGlyphSoft(0xEC, 0xF3, 0xFA);
const QColor kNavyTop(0x17, 0x3A, 0x60);
const QColor kNavyBottom(0x08, 0x15, 0x24);

// The backgrounds the icons sit on in the player; used by the contact sheet.
const QColor kControlBarGrey(205, 201, 201);
const QColor kDarkBackdrop(0x16, 0x1A, 0x20);
const QColor kBigButtonNavy(20, 50, 80);

// c arrives by value, so the caller's colour keeps its own alpha.
QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// Each small picture starts fully transparent, so everything outside the drawn shapes, such as the
// corners around a round button, stays see-through.
QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

void prepare(QPainter &p)
{
    // Antialiasing smooths path edges, and SmoothPixmapTransform filters images drawn scaled.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

// Sharp polygons look harsh at 16-40 px; filling and stroking with a round
// join in the same colour softens every corner by half the pen width.
void fillRounded(QPainter &p, const QPainterPath &path, const QBrush &brush, qreal rounding)
{
    // The outline is centred on the path, so it grows the shape by half the pen width on every
    // side. A rounding of 0.09 adds 0.045 units and turns each corner into an arc of that radius.
    p.setPen(QPen(brush, rounding, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(brush);
    p.drawPath(path);
}

QPainterPath polygonPath(std::initializer_list<QPointF> pts)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QVector<QPointF>(pts)));
    // Closing the subpath joins the last point to the first, so the round join also applies at the
    // starting corner.
    path.closeSubpath();
    return path;
}

// ---------------------------------------------------------------------------
// Glyphs, in units of the button radius with the origin at the button centre,
// so the same shapes serve every button size.

QPainterPath playGlyph()
{
    // The centroid sits on the centre, which is what makes a triangle look
    // centred in a circle.
    return polygonPath({{-0.22, -0.36}, {0.46, 0.0}, {-0.22, 0.36}});
}

QPainterPath pauseGlyph()
{
    QPainterPath path;
    // The two bars are 0.21 wide with a gap from -0.09 to 0.09, so the pair is symmetric about the
    // centre.
    path.addRoundedRect(QRectF(-0.30, -0.36, 0.21, 0.72), 0.06, 0.06);
    path.addRoundedRect(QRectF(0.09, -0.36, 0.21, 0.72), 0.06, 0.06);
    return path;
}

QPainterPath stopGlyph()
{
    QPainterPath path;
    // A square of side 0.58, centred on the origin.
    path.addRoundedRect(QRectF(-0.29, -0.29, 0.58, 0.58), 0.09, 0.09);
    return path;
}

QPainterPath nextGlyph()
{
    // The triangle's tip at 0.11 and the bar starting at 0.19 leave a 0.08 gap. The group spans
    // -0.34 to 0.34, so it is centred.
    QPainterPath path = polygonPath({{-0.34, -0.32}, {0.11, 0.0}, {-0.34, 0.32}});
    path.addRoundedRect(QRectF(0.19, -0.34, 0.15, 0.68), 0.05, 0.05);
    return path;
}

QPainterPath previousGlyph()
{
    // Mirroring x about the button centre gives the same shape pointing left.
    return QTransform::fromScale(-1, 1).map(nextGlyph());
}

QPainterPath speakerGlyph()
{
    // The speaker reaches from -0.50 to -0.05, leaving the right half of the button for the waves
    // or the cross that volumeIcon adds.
    return polygonPath({{-0.50, -0.16}, {-0.30, -0.16}, {-0.05, -0.40},
                        {-0.05, 0.40}, {-0.30, 0.16}, {-0.50, 0.16}});
}

// ---------------------------------------------------------------------------
// Round control-bar buttons. The control row is light grey but the player
// also shows them over dark video, so the disc carries its own contrast: a
// dark outline for light backgrounds and a lit rim for dark ones.

enum class ButtonTone { Accent, Slate };

void drawButtonDisc(QPainter &p, int size, ButtonTone tone)
{
    // For a 40 px button, c is 20 and r is 19. The 1 px margin keeps the outline pen, centred on
    // the edge, inside the image.
    const qreal c = size / 2.0;
    const qreal r = size / 2.0 - 1.0;

    QLinearGradient fill(0, c - r, 0, c + r);
    if (tone == ButtonTone::Accent) {
        fill.setColorAt(0.0, kAccentLight);
        fill.setColorAt(1.0, kAccentDeep);
    } else {
        fill.setColorAt(0.0, kSlateTop);
        fill.setColorAt(1.0, kSlateBottom);
    }
    // The dark translucent outline gives the disc an edge on the light control row.
    p.setPen(QPen(QColor(6, 12, 20, 120), 1.0));
    p.setBrush(fill);
    p.drawEllipse(QPointF(c, c), r, r);

    // The rim is bright at the top, faint from the middle down and a little brighter at the
    // bottom. It is drawn 1 px inside the outline so the two do not overlap.
    QLinearGradient rim(0, c - r, 0, c + r);
    rim.setColorAt(0.0, QColor(255, 255, 255, tone == ButtonTone::Accent ? 130 : 95));
    rim.setColorAt(0.55, QColor(255, 255, 255, 18));
    rim.setColorAt(1.0, QColor(255, 255, 255, 40));
    p.setPen(QPen(QBrush(rim), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(c, c), r - 1.0, r - 1.0);
}

// Glyph shadow offset is in pixels so it stays a hairline at every size.
void drawFilledGlyph(QPainter &p, int size, const QPainterPath &glyph, qreal scale = 1.0)
{
    const qreal c = size / 2.0;
    // Glyphs are in units of this radius; scale below 1 shrinks them. For a 32 px button, r is 15
    // and the rounding is 1.35 px. It is divided by r because the pen is applied after p.scale(r,
    // r).
    const qreal r = (size / 2.0 - 1.0) * scale;
    const qreal rounding = 0.09 * r;

    p.save();
    // The translation comes before the scale, so the shadow's 0.8 px drop stays in pixels. The
    // shadow is painted first so the white glyph covers all but its lower edge.
    p.translate(c, c + 0.8);
    p.scale(r, r);
    fillRounded(p, glyph, QColor(0, 0, 0, 70), rounding / r);
    p.restore();

    p.save();
    p.translate(c, c);
    p.scale(r, r);
    fillRounded(p, glyph, kGlyph, rounding / r);
    p.restore();
}

QImage transportButton(int size, ButtonTone tone, const QPainterPath &glyph)
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    prepare(p);
    // The disc goes first, and the glyph and its shadow are painted over it.
    drawButtonDisc(p, size, tone);
    drawFilledGlyph(p, size, glyph);
    return img;
}

// Stroked glyphs (sound waves, brackets, the mute cross) share one pen width
// in pixels so they match across the small buttons.
constexpr qreal kSmallStroke = 1.7;

template <typename Draw>
QImage smallButton(int size, Draw drawGlyph)
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    prepare(p);
    drawButtonDisc(p, size, ButtonTone::Slate);
    const qreal c = size / 2.0;
    const qreal r = size / 2.0 - 1.0;
    // Pass 0 paints the shadow 0.8 px lower, and pass 1 paints the white glyph over it. drawGlyph
    // gets its pen width in glyph units: for 28 px, r is 13 and the pen is 1.7 / 13 ≈ 0.131.
    for (int pass = 0; pass < 2; ++pass) {
        const bool shadow = pass == 0;
        p.save();
        p.translate(c, c + (shadow ? 0.8 : 0.0));
        p.scale(r, r);
        drawGlyph(p, shadow ? QColor(0, 0, 0, 70) : kGlyph, kSmallStroke / r);
        p.restore();
    }
    return img;
}

QImage volumeIcon(bool muted)
{
    return smallButton(28, [muted](QPainter &p, const QColor &colour, qreal pen) {
        // A horizontal nudge in glyph units, left for the muted form and right otherwise. It moves
        // the speaker and its marks together.
        p.translate(muted ? -0.02 : 0.04, 0);
        fillRounded(p, speakerGlyph(), colour, 0.07);
        p.setPen(QPen(colour, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        if (muted) {
            // The cross is centred at (0.30, 0), and each arm reaches 0.17 along both axes.
            const QPointF x(0.30, 0.0);
            const qreal h = 0.17;
            p.drawLine(x + QPointF(-h, -h), x + QPointF(h, h));
            p.drawLine(x + QPointF(-h, h), x + QPointF(h, -h));
        } else {
            // Both arcs are centred at (-0.05, 0), the mouth of the speaker, with radii 0.22 and
            // 0.44. drawArc takes sixteenths of a degree, so the span runs from -48 to +48
            // degrees, facing right.
            for (qreal radius : {0.22, 0.44}) {
                const QRectF arc(-0.05 - radius, -radius, 2 * radius, 2 * radius);
                p.drawArc(arc, -48 * 16, 96 * 16);
            }
        }
    });
}

QImage fullscreenIcon()
{
    return smallButton(28, [](QPainter &p, const QColor &colour, qreal pen) {
        p.setPen(QPen(colour, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        const qreal e = 0.42; // corner reach
        const qreal a = 0.22; // bracket arm
        // The four sign pairs place one L-shaped bracket in each corner at ±0.42. Each arm is 0.22
        // long and runs from the corner back along the edge.
        for (int sx : {-1, 1}) {
            for (int sy : {-1, 1}) {
                QPolygonF corner;
                corner << QPointF(sx * e, sy * (e - a)) << QPointF(sx * e, sy * e)
                       << QPointF(sx * (e - a), sy * e);
                p.drawPolyline(corner);
            }
        }
    });
}

// ---------------------------------------------------------------------------
// The optical disc shared by the logo, the "Open Folder" button and the
// background: a blue-white sheen swept around the centre.

QConicalGradient discSheen(QPointF centre, int alpha)
{
    // The sweep starts at 35 degrees.
    QConicalGradient g(centre, 35);
    const QColor stops[] = {QColor(0xE4, 0xF6, 0xFF), kAccentLight, QColor(0xF6, 0xFC, 0xFF),
                            QColor(0x7C, 0xC4, 0xFF), QColor(0xD2, 0xEE, 0xFF), kAccentLight,
                            QColor(0xFA, 0xFD, 0xFF), QColor(0x6A, 0xB6, 0xF2)};
    const int n = int(sizeof(stops) / sizeof(stops[0]));
    // The eight stops sit at 0, 1/8, … 7/8. The extra stop at 1.0 repeats the first colour, so the
    // end of the sweep meets its start without a seam.
    for (int i = 0; i < n; ++i)
        g.setColorAt(qreal(i) / n, withAlpha(stops[i], alpha));
    g.setColorAt(1.0, withAlpha(stops[0], alpha));
    return g;
}

QImage discIcon()
{
    const int size = 48;
    QImage img = canvas(size, size);
    QPainter p(&img);
    prepare(p);
    const QPointF c(24, 24);
    // A radius of 21 about (24, 24) leaves a 3 px margin around the disc and its 1.2 px edge ring.
    const qreal r = 21.0;

    p.setPen(Qt::NoPen);
    p.setBrush(discSheen(c, 255));
    p.drawEllipse(c, r, r);

    // Soft shading so the disc has a lit top and a shaded bottom.
    QLinearGradient shade(0, c.y() - r, 0, c.y() + r);
    shade.setColorAt(0.0, QColor(255, 255, 255, 40));
    shade.setColorAt(1.0, QColor(10, 40, 80, 60));
    p.setBrush(shade);
    p.drawEllipse(c, r, r);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 220), 1.2));
    p.drawEllipse(c, r - 0.6, r - 0.6);

    // Clear plastic around the hub lets the button colour through.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(225, 242, 255, 110));
    p.drawEllipse(c, 8.5, 8.5);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(QPen(QColor(255, 255, 255, 230), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 8.5, 8.5);
    p.setPen(QPen(QColor(255, 255, 255, 150), 1.0));
    p.drawEllipse(c, 5.6, 5.6);

    // Clear sets the covered pixels fully transparent. The black brush only gives the hole a
    // filled shape to cover.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(c, 3.4, 3.4);
    return img;
}

QImage moviesFolderIcon()
{
    const int size = 48;
    QImage img = canvas(size, size);
    QPainter p(&img);
    prepare(p);

    // Back sheet with the tab.
    QPainterPath back;
    // The back sheet is rounded at the top corners and steps up into a tab between x 17 and 21.
    // Its square lower corners lie behind the front sheet, which reaches from y 16 down to 40.5.
    back.moveTo(5.5, 11.5);
    back.quadTo(5.5, 8.5, 8.5, 8.5);
    back.lineTo(17.0, 8.5);
    back.quadTo(18.6, 8.5, 19.6, 9.8);
    back.lineTo(21.0, 11.5);
    back.lineTo(39.5, 11.5);
    back.quadTo(42.5, 11.5, 42.5, 14.5);
    back.lineTo(42.5, 36.0);
    back.lineTo(5.5, 36.0);
    back.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9C, 0xD6, 0xFF));
    p.drawPath(back);

    // Front sheet, a film frame: perforated top and bottom edges.
    const QRectF front(5.5, 16.0, 37.0, 24.5);
    QLinearGradient frontFill(0, front.top(), 0, front.bottom());
    frontFill.setColorAt(0.0, QColor(0xFF, 0xFF, 0xFF));
    frontFill.setColorAt(1.0, QColor(0xD4, 0xEC, 0xFF));
    QPainterPath frontPath;
    frontPath.addRoundedRect(front, 3.0, 3.0);
    p.setPen(QPen(QColor(8, 30, 55, 90), 0.8));
    p.setBrush(frontFill);
    p.drawPath(frontPath);

    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(kAccentDeep, 150));
    // front.right() is 42.5, so x runs 9, 14 … 34. That gives six holes per edge, the last ending
    // 5.5 px from the right end.
    for (qreal x = 9.0; x + 3.0 <= front.right() - 2.0; x += 5.0) {
        p.drawRoundedRect(QRectF(x, front.top() + 2.0, 3.0, 2.2), 0.7, 0.7);
        p.drawRoundedRect(QRectF(x, front.bottom() - 4.2, 3.0, 2.2), 0.7, 0.7);
    }

    p.save();
    p.translate(front.center().x(), front.center().y());
    // The play glyph is drawn 11.5 px per unit at the middle of the front sheet. Its gradient is
    // given in those glyph units.
    p.scale(11.5, 11.5);
    QLinearGradient unitFill(0, -0.4, 0, 0.4);
    unitFill.setColorAt(0.0, kAccent);
    unitFill.setColorAt(1.0, kAccentDeep);
    fillRounded(p, playGlyph(), unitFill, 0.1);
    p.restore();
    return img;
}

QImage informationIcon()
{
    const int size = 48;
    QImage img = canvas(size, size);
    QPainter p(&img);
    prepare(p);
    drawButtonDisc(p, size, ButtonTone::Accent);

    QPainterPath letter;
    // The dot and stem of an "i", painted first as a shadow 1 px lower and then in white on top.
    letter.addEllipse(QPointF(24, 14.8), 3.3, 3.3);
    letter.addRoundedRect(QRectF(21.2, 20.5, 5.6, 15.0), 2.8, 2.8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 30, 70, 80));
    p.drawPath(letter.translated(0, 1.0));
    p.setBrush(kGlyph);
    p.drawPath(letter);
    return img;
}

QImage playStatusIcon()
{
    const int size = 16;
    QImage img = canvas(size, size);
    QPainter p(&img);
    prepare(p);
    p.translate(8.0, 8.0);
    // At 13 px per unit, the triangle's tip lands near x 14 and its back edge near x 5.1 in the 16
    // px image.
    p.scale(13.0, 13.0);
    QLinearGradient fill(0, -0.4, 0, 0.4);
    fill.setColorAt(0.0, kAccentLight);
    fill.setColorAt(1.0, kAccent);
    fillRounded(p, playGlyph(), fill, 0.12);
    return img;
}

QImage dotIcon()
{
    const int size = 12;
    QImage img = canvas(size, size);
    QPainter p(&img);
    prepare(p);
    const QPointF c(6.0, 6.0);
    // The focal point sits up and left of the centre, so the highlight is off-centre. The 3.6
    // radius is just past the drawn 3.4, so the last stop falls outside the dot.
    QRadialGradient fill(c, 3.6, QPointF(5.2, 4.8));
    fill.setColorAt(0.0, QColor(0xA8, 0xE6, 0xFF));
    fill.setColorAt(0.55, kAccentLight);
    fill.setColorAt(1.0, kAccent);
    p.setPen(QPen(withAlpha(kAccentDeep, 200), 0.8));
    p.setBrush(fill);
    p.drawEllipse(c, 3.4, 3.4);
    return img;
}

QImage titleGlyph(bool close)
{
    const int size = 16;
    QImage img = canvas(size, size);
    QPainter p(&img);
    prepare(p);
    p.setPen(QPen(kGlyphSoft, close ? 1.7 : 2.0, Qt::SolidLine, Qt::RoundCap));
    if (close) {
        p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
        p.drawLine(QPointF(4.5, 11.5), QPointF(11.5, 4.5));
    } else {
        // A 2 px line on a pixel boundary stays crisp.
        p.drawLine(QPointF(4.0, 9.0), QPointF(12.0, 9.0));
    }
    return img;
}

// ---------------------------------------------------------------------------
// The application logo: a navy tile holding a disc whose label carries the
// play triangle.

QImage logoImage(int size)
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    prepare(p);
    // Sizes up to 32 skip the inset and both rim rings, and get a larger disc, a larger label and
    // a thicker label border.
    const bool small = size <= 32;
    // Everything below is drawn in a 256-unit square. At 48 px, one unit is 0.1875 px.
    p.scale(size / 256.0, size / 256.0);

    // At icon sizes an 8/256 inset is a fraction of a pixel, which only
    // smears the tile edge; let the small tiles run to the border.
    const qreal inset = small ? 0 : 8;
    const QRectF tile(inset, inset, 256 - 2 * inset, 256 - 2 * inset);
    QLinearGradient tileFill(0, tile.top(), 0, tile.bottom());
    tileFill.setColorAt(0.0, kNavyTop);
    tileFill.setColorAt(1.0, kNavyBottom);
    p.setPen(Qt::NoPen);
    p.setBrush(tileFill);
    p.drawRoundedRect(tile, 56, 56);
    // The disc glow must not bleed past the tile, or small sizes get a halo.
    QPainterPath tileClip;
    tileClip.addRoundedRect(tile, 56, 56);
    // Everything painted after this point is clipped to the rounded tile.
    p.setClipPath(tileClip);
    if (!small) {
        QLinearGradient rim(0, tile.top(), 0, tile.bottom());
        rim.setColorAt(0.0, QColor(255, 255, 255, 70));
        rim.setColorAt(0.5, QColor(255, 255, 255, 8));
        rim.setColorAt(1.0, QColor(255, 255, 255, 20));
        p.setPen(QPen(QBrush(rim), 3.0));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(tile.adjusted(1.5, 1.5, -1.5, -1.5), 54.5, 54.5);
    }

    const QPointF c(128, 128);
    // Small: disc 104 and label 62. Large: disc 94 and label 47, in 256 units.
    const qreal discR = small ? 104 : 94;
    // Small renderings widen the label so the triangle survives at 16 px.
    const qreal labelR = small ? 62 : 47;

    // Before its first stop, the gradient pads with that stop's colour. The glow is therefore even
    // up to 75% of its radius and fades to nothing at discR + 22.
    QRadialGradient glow(c, discR + 22);
    glow.setColorAt(0.75, withAlpha(kAccent, 90));
    glow.setColorAt(1.0, withAlpha(kAccent, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(c, discR + 22, discR + 22);

    p.setBrush(discSheen(c, 255));
    p.drawEllipse(c, discR, discR);
    QLinearGradient shade(0, c.y() - discR, 0, c.y() + discR);
    shade.setColorAt(0.0, QColor(255, 255, 255, 30));
    shade.setColorAt(1.0, QColor(10, 40, 80, 70));
    p.setBrush(shade);
    p.drawEllipse(c, discR, discR);
    if (!small) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, 200), 2.5));
        p.drawEllipse(c, discR - 1.25, discR - 1.25);
        p.setPen(QPen(QColor(255, 255, 255, 90), 1.5));
        p.drawEllipse(c, labelR + 12, labelR + 12);
    }

    QLinearGradient labelFill(0, c.y() - labelR, 0, c.y() + labelR);
    labelFill.setColorAt(0.0, kNavyTop);
    labelFill.setColorAt(1.0, kNavyBottom);
    p.setBrush(labelFill);
    // In 256 units, the 8-unit border of a 16 px logo is 0.5 px.
    p.setPen(QPen(kAccentLight, small ? 8.0 : 4.0));
    p.drawEllipse(c, labelR, labelR);

    p.translate(c);
    // The triangle's tip sits at 0.46 × 1.35 ≈ 0.62 of the label radius, well inside the label.
    p.scale(labelR * 1.35, labelR * 1.35);
    fillRounded(p, playGlyph(), kGlyph, 0.1);
    return img;
}

// Qt's ICO writer stores a single BMP frame; a multi-size PNG-compressed ICO
// is smaller and lets the window manager pick a sharp size. The largest frame
// goes first because QImage loads frame 0.
QByteArray icoFile(const std::vector<QImage> &frames)
{
    // Each frame is encoded as a PNG in memory, in frame order. If any frame fails, an empty
    // result is returned, and writeIco treats that as an error.
    std::vector<QByteArray> pngs;
    for (const QImage &frame : frames) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!frame.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG"))
            return {};
        pngs.push_back(png);
    }

    QByteArray out;
    // Little-endian writers: u16 writes its low byte first, and u32 writes its low half first.
    auto u8 = [&out](int v) { out.append(char(v & 0xFF)); };
    auto u16 = [&u8](int v) { u8(v); u8(v >> 8); };
    auto u32 = [&u16](quint32 v) { u16(int(v & 0xFFFF)); u16(int(v >> 16)); };

    u16(0);                    // reserved
    u16(1);                    // type: icon
    u16(int(frames.size()));   // image count
    // Image data follows the 6-byte header and one 16-byte entry per frame. For seven frames, the
    // first image starts at 118, and each entry then advances by its PNG's size, so the images lie
    // back to back in frame order.
    quint32 offset = quint32(6 + 16 * frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        const int w = frames[i].width();
        const int h = frames[i].height();
        // One byte cannot hold 256, so a width of 256 is stored as 0.
        u8(w >= 256 ? 0 : w);  // 0 means 256
        u8(h >= 256 ? 0 : h);
        u8(0);                 // palette size
        u8(0);                 // reserved
        u16(1);                // colour planes
        u16(32);               // bits per pixel
        u32(quint32(pngs[i].size()));
        u32(offset);
        offset += quint32(pngs[i].size());
    }
    for (const QByteArray &png : pngs)
        out.append(png);
    return out;
}

// ---------------------------------------------------------------------------
// Background. QPainter has no blur, so soft layers are painted sharp and then
// run through a separable box blur three times, which approximates a Gaussian.

void boxBlurPass(QImage &img, int radius, bool horizontal)
{
    // A radius of 0 or less leaves the image untouched.
    if (radius <= 0)
        return;
    const int w = img.width();
    const int h = img.height();
    // A horizontal pass walks each row and a vertical pass each column. px maps index i on line l
    // to the matching pixel.
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const int window = 2 * radius + 1;
    std::vector<quint32> line(size_t(length), 0);

    for (int l = 0; l < lines; ++l) {
        auto px = [&](int i) -> quint32 & {
            const int x = horizontal ? i : l;
            const int y = horizontal ? l : i;
            // Each pixel is read as a 32-bit word of four 8-bit channels, so the image must be in
            // a 32-bit format, as canvas() and backgroundImage() give.
            return reinterpret_cast<quint32 *>(img.scanLine(y))[x];
        };
        // The line is copied first, so the sums read the original values while results are written
        // back in place.
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = px(i);

        // Edges repeat the border pixel so the frame does not darken.
        auto at = [&](int i) { return line[size_t(qBound(0, i, length - 1))]; };
        // The first window is summed per channel. With radius 2 it covers at(-2) to at(2), that is
        // p0, p0, p0, p1, p2.
        int sum[4] = {0, 0, 0, 0};
        for (int i = -radius; i <= radius; ++i) {
            const quint32 v = at(i);
            for (int ch = 0; ch < 4; ++ch)
                sum[ch] += int((v >> (8 * ch)) & 0xFF);
        }
        for (int i = 0; i < length; ++i) {
            quint32 out = 0;
            for (int ch = 0; ch < 4; ++ch)
                out |= quint32((sum[ch] + window / 2) / window) << (8 * ch);
            px(i) = out;
            // Sliding the window drops the pixel at i - radius and adds the one at i + radius + 1,
            // so sum covers the window of i + 1.
            const quint32 leaving = at(i - radius);
            const quint32 entering = at(i + radius + 1);
            for (int ch = 0; ch < 4; ++ch)
                sum[ch] += int((entering >> (8 * ch)) & 0xFF) - int((leaving >> (8 * ch)) & 0xFF);
        }
    }
}

void blur(QImage &img, int radius)
{
    // Each round blurs both axes. Averaging premultiplied pixels fades colour and alpha together
    // at transparent edges.
    for (int i = 0; i < 3; ++i) {
        boxBlurPass(img, radius, true);
        boxBlurPass(img, radius, false);
    }
}

QImage backgroundImage()
{
    const int w = 1280;
    const int h = 800;
    QImage bg(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&bg);
    prepare(p);

    // The base gradient covers every pixel, so bg needs no initial fill.
    QLinearGradient base(0, 0, 0, h);
    base.setColorAt(0.0, QColor(0x0F, 0x24, 0x44));
    base.setColorAt(0.45, QColor(0x07, 0x12, 0x22));
    base.setColorAt(1.0, QColor(0x02, 0x04, 0x07));
    p.fillRect(bg.rect(), base);

    QRadialGradient ambient(QPointF(930, 400), 720);
    ambient.setColorAt(0.0, withAlpha(kAccent, 70));
    ambient.setColorAt(0.5, withAlpha(kAccentDeep, 25));
    ambient.setColorAt(1.0, withAlpha(kAccentDeep, 0));
    p.fillRect(bg.rect(), ambient);

    // A fixed seed makes every run draw the same picture. The rays, bokeh and noise all draw from
    // rng in order, so adding, removing or reordering a draw changes everything drawn after it.
    QRandomGenerator rng(0x5E1D0A);
    auto uniform = [&rng](qreal lo, qreal hi) { return lo + (hi - lo) * rng.generateDouble(); };

    // Light rays falling from above the top-left corner, like a projector beam.
    {
        QImage rays = canvas(w, h);
        QPainter rp(&rays);
        prepare(rp);
        // The source is above the top edge. With y pointing down, angles of 28–72 degrees fan the
        // rays down and to the right.
        const QPointF source(140, -220);
        const qreal reach = 1500;
        rp.setPen(Qt::NoPen);
        for (int i = 0; i < 9; ++i) {
            const qreal angle = qDegreesToRadians(uniform(28, 72));
            const qreal half = qDegreesToRadians(uniform(0.8, 3.2));
            // Each ray is a thin wedge from the source, angle ± half wide, with corners 1500 px
            // out.
            const QPointF a = source + reach * QPointF(qCos(angle - half), qSin(angle - half));
            const QPointF b = source + reach * QPointF(qCos(angle + half), qSin(angle + half));
            QRadialGradient fade(source, reach);
            const int alpha = int(uniform(18, 40));
            fade.setColorAt(0.0, QColor(0xB8, 0xE4, 0xFF, alpha));
            fade.setColorAt(0.45, QColor(0x8C, 0xD2, 0xFF, alpha / 2));
            fade.setColorAt(0.9, QColor(0x5D, 0xCC, 0xFF, 0));
            rp.setBrush(fade);
            rp.drawPolygon(QPolygonF({source, a, b}));
        }
        rp.end();
        // The rays are blurred on their own layer. Screen mode only brightens, so the layer
        // lightens the base without darkening anything.
        blur(rays, 9);
        p.setCompositionMode(QPainter::CompositionMode_Screen);
        p.drawImage(0, 0, rays);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    // An out-of-focus disc on the right, lit from behind.
    {
        const QPointF c(975, 450);
        const qreal r = 320;
        // The halo is drawn straight onto the base and is not blurred.
        QRadialGradient halo(c, r * 1.45);
        halo.setColorAt(0.55, withAlpha(kAccent, 55));
        halo.setColorAt(1.0, withAlpha(kAccent, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(c, r * 1.45, r * 1.45);

        // The disc is drawn on its own layer so the blur softens it alone.
        QImage disc = canvas(w, h);
        QPainter dp(&disc);
        prepare(dp);
        dp.setPen(Qt::NoPen);
        dp.setBrush(discSheen(c, 44));
        dp.drawEllipse(c, r, r);
        QLinearGradient shade(0, c.y() - r, 0, c.y() + r);
        shade.setColorAt(0.0, QColor(255, 255, 255, 10));
        shade.setColorAt(1.0, QColor(0, 0, 0, 70));
        dp.setBrush(shade);
        dp.drawEllipse(c, r, r);
        dp.setBrush(Qt::NoBrush);
        dp.setPen(QPen(QColor(0xCF, 0xEE, 0xFF, 100), 5));
        dp.drawEllipse(c, r - 2.5, r - 2.5);
        dp.setPen(QPen(QColor(0xCF, 0xEE, 0xFF, 70), 3));
        dp.drawEllipse(c, r * 0.36, r * 0.36);
        // DestinationOut lowers the layer's alpha by the source alpha. 160 thins the area around
        // the hub, and 255 cuts the centre hole clean.
        dp.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        dp.setPen(Qt::NoPen);
        dp.setBrush(QColor(0, 0, 0, 160));
        dp.drawEllipse(c, r * 0.33, r * 0.33);
        dp.setBrush(QColor(0, 0, 0, 255));
        dp.drawEllipse(c, r * 0.13, r * 0.13);
        dp.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // A bright rim arc where the back light catches the edge.
        QConicalGradient catchLight(c, 60);
        catchLight.setColorAt(0.0, QColor(255, 255, 255, 0));
        catchLight.setColorAt(0.08, QColor(255, 255, 255, 150));
        catchLight.setColorAt(0.2, QColor(255, 255, 255, 0));
        catchLight.setColorAt(1.0, QColor(255, 255, 255, 0));
        dp.setPen(QPen(QBrush(catchLight), 6));
        dp.setBrush(Qt::NoBrush);
        dp.drawEllipse(c, r - 3, r - 3);
        dp.end();
        blur(disc, 7);
        p.drawImage(0, 0, disc);
    }

    // Bokeh: a sharp-ish near layer and a very soft far layer.
    for (int layer = 0; layer < 2; ++layer) {
        const bool far = layer == 0;
        QImage bokeh = canvas(w, h);
        QPainter bp(&bokeh);
        prepare(bp);
        bp.setPen(Qt::NoPen);
        // The far layer comes first, with 26 large spots blurred by 10. The near layer has 34
        // small spots blurred by 2.
        const int count = far ? 26 : 34;
        for (int i = 0; i < count; ++i) {
            // Keep most of them right of centre and away from the title area.
            const QPointF at(uniform(0, 1) < 0.75 ? uniform(560, w) : uniform(0, w), uniform(40, h - 40));
            const qreal radius = far ? uniform(28, 70) : uniform(5, 26);
            // Two draws in ten give the warm tint. The rest split evenly between the light accent
            // and near white.
            QColor tint = rng.bounded(10) < 2 ? QColor(0xFF, 0xE2, 0xB8)
                          : rng.bounded(2)     ? kAccentLight
                                               : QColor(0xE8, 0xF6, 0xFF);
            const int alpha = int(far ? uniform(10, 26) : uniform(14, 46));
            QRadialGradient g(at, radius);
            // Each spot is brighter towards its rim than at its centre. With alpha 20, the stops
            // are 14, 20, 26 and then 0 at the edge.
            g.setColorAt(0.0, withAlpha(tint, alpha * 7 / 10));
            g.setColorAt(0.82, withAlpha(tint, alpha));
            g.setColorAt(0.93, withAlpha(tint, alpha * 13 / 10));
            g.setColorAt(1.0, withAlpha(tint, 0));
            bp.setBrush(g);
            bp.drawEllipse(at, radius, radius);
        }
        bp.end();
        blur(bokeh, far ? 10 : 2);
        p.setCompositionMode(QPainter::CompositionMode_Screen);
        p.drawImage(0, 0, bokeh);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    // Vignette pulls the corners to near black.
    QRadialGradient vignette(QPointF(w / 2.0, h / 2.0), 860);
    vignette.setColorAt(0.45, QColor(0, 0, 0, 0));
    vignette.setColorAt(1.0, QColor(0, 0, 0, 185));
    p.fillRect(bg.rect(), vignette);
    p.end();

    // A touch of noise breaks up the 8-bit banding that dark gradients show.
    QImage out = bg.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // n is -1, 0 or 1, added equally to all three channels and clamped to 0..255.
            const int n = int(rng.bounded(3)) - 1;
            const QRgb v = row[x];
            row[x] = qRgb(qBound(0, qRed(v) + n, 255), qBound(0, qGreen(v) + n, 255),
                          qBound(0, qBlue(v) + n, 255));
        }
    }
    return out;
}

// ---------------------------------------------------------------------------

struct Output {
    // The file name inside the output folder.
    QString name;
    // The drawn size, which verify expects to get back and main prints.
    QSize size;
};

bool writeImage(const QString &dir, const QString &name, const QImage &img,
                std::vector<Output> &written, int quality = -1)
{
    const QString path = QDir(dir).filePath(name);
    // JPEG holds no alpha, so .jpg files are written from RGB32. Every other file is converted to
    // straight-alpha ARGB32 first.
    const QImage toSave = name.endsWith(QLatin1String(".jpg"))
                              ? img.convertToFormat(QImage::Format_RGB32)
                              : img.convertToFormat(QImage::Format_ARGB32);
    // With no format given, the writer is chosen from the file suffix. A quality of -1 keeps the
    // writer's default; bg.jpg passes 85.
    if (!toSave.save(path, nullptr, quality)) {
        std::fprintf(stderr, "velmora_imagegen: cannot write %s\n", qPrintable(path));
        return false;
    }
    // Only files that saved are recorded, so verify checks nothing that failed here.
    written.push_back({name, img.size()});
    return true;
}

bool writeIco(const QString &dir, const QString &name, std::vector<Output> &written)
{
    std::vector<QImage> frames;
    // Seven frames from 256 down to 16. Sizes of 32 and below use the small layout of logoImage.
    for (int s : {256, 128, 64, 48, 32, 24, 16})
        frames.push_back(logoImage(s));
    const QByteArray bytes = icoFile(frames);
    const QString path = QDir(dir).filePath(name);
    QFile file(path);
    // Empty bytes mean a frame could not be encoded, and a short write also counts as failure.
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "velmora_imagegen: cannot write %s\n", qPrintable(path));
        return false;
    }
    file.close();
    // The recorded size is the first frame's, 256x256, which is what verify must read back.
    written.push_back({name, frames.front().size()});
    return true;
}

// Every file must load back through Qt's own readers, at the size it was
// drawn, since that is how the player will load it.
bool verify(const QString &dir, const std::vector<Output> &written)
{
    bool ok = true;
    for (const Output &o : written) {
        const QImage back(QDir(dir).filePath(o.name));
        // A file that will not load, or loads at another size, marks the run failed. The loop goes
        // on so every bad file is reported.
        if (back.isNull() || back.size() != o.size) {
            std::fprintf(stderr, "velmora_imagegen: %s does not load back as %dx%d\n",
                         qPrintable(o.name), o.size.width(), o.size.height());
            ok = false;
        }
    }
    return ok;
}

bool writeSheet(const QString &dir, const std::vector<Output> &written, const QString &sheetPath)
{
    const int zoom = 3;
    const int pad = 10;
    const int maxWidth = 1500;
    const QColor backs[] = {kControlBarGrey, kDarkBackdrop, kBigButtonNavy};

    std::vector<QImage> icons;
    QImage background;
    for (const Output &o : written) {
        QImage img(QDir(dir).filePath(o.name));
        if (o.name.endsWith(QLatin1String(".jpg")))
            background = img;
        else
            icons.push_back(img.width() > 64 ? img.scaled(64, 64, Qt::KeepAspectRatio,
                                                          Qt::SmoothTransformation)
                                             : img);
    }

    // Each icon appears at 1x and enlarged without smoothing, so stray
    // pixels and soft edges show; the layout repeats once per backdrop.
    std::vector<QPoint> at;
    int x = 0;
    int y = 0;
    int rowH = 0;
    int bandW = 0;
    for (const QImage &icon : icons) {
        // For a 40 px icon, a cell is 10 + 40 + 10 + 120 + 10 = 190 px wide and 10 + 120 + 10 =
        // 140 px tall.
        const int cellW = pad + icon.width() + pad + icon.width() * zoom + pad;
        const int cellH = pad + icon.height() * zoom + pad;
        // A new row starts when the cell would pass 1500 px, but never at the start of a row, so
        // an oversized cell is still placed.
        if (x > 0 && x + cellW > maxWidth) {
            x = 0;
            y += rowH;
            rowH = 0;
        }
        at.emplace_back(x, y);
        x += cellW;
        bandW = qMax(bandW, x);
        rowH = qMax(rowH, cellH);
    }
    const int bandH = y + rowH;
    const int bgW = 960;
    const int bgH = background.isNull() ? 0 : 600;

    // The sheet is three icon bands stacked, then the background at 960x600 if one was written. It
    // is at least 960 wide so the background fits.
    QImage sheet(qMax(bandW, bgW), 3 * bandH + bgH, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::black);
    QPainter p(&sheet);
    for (int b = 0; b < 3; ++b) {
        const int top = b * bandH;
        p.fillRect(QRect(0, top, sheet.width(), bandH), backs[b]);
        for (size_t i = 0; i < icons.size(); ++i) {
            const QImage &icon = icons[i];
            const QPoint o = at[i] + QPoint(0, top);
            p.drawImage(o.x() + pad, o.y() + pad, icon);
            p.drawImage(QRect(o.x() + 2 * pad + icon.width(), o.y() + pad, icon.width() * zoom,
                              icon.height() * zoom),
                        icon);
        }
    }
    if (!background.isNull())
        p.drawImage(QRect(0, 3 * bandH, bgW, bgH), background);
    p.end();
    return sheet.save(sheetPath);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // mid(1) drops the program name.
    const QStringList args = app.arguments().mid(1);
    QString outDir;
    QString sheetPath;
    for (int i = 0; i < args.size(); ++i) {
        // "--sheet" takes the following argument, and the first argument not starting with "--" is
        // the output folder. Anything else, such as a second folder, an unknown option or a
        // "--sheet" with nothing after it, empties outDir and leads to the usage message.
        if (args[i] == QLatin1String("--sheet") && i + 1 < args.size())
            sheetPath = args[++i];
        else if (outDir.isEmpty() && !args[i].startsWith(QLatin1String("--")))
            outDir = args[i];
        else {
            outDir.clear();
            break;
        }
    }
    if (outDir.isEmpty()) {
        std::fprintf(stderr, "usage: velmora_imagegen <output-dir> [--sheet <sheet.png>]\n");
        return 2;
    }
    // mkpath creates every missing level and also succeeds when the folder already exists.
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "velmora_imagegen: cannot create %s\n", qPrintable(outDir));
        return 1;
    }

    std::vector<Output> written;
    // Each file name paired with the function that draws it. They are written, listed and laid out
    // on the sheet in this order, after logo.ico.
    const std::vector<std::pair<QString, std::function<QImage()>>> pictures = {
        {QStringLiteral("play.png"), [] { return transportButton(40, ButtonTone::Accent, playGlyph()); }},
        {QStringLiteral("pause.png"), [] { return transportButton(40, ButtonTone::Accent, pauseGlyph()); }},
        {QStringLiteral("stop.png"), [] { return transportButton(32, ButtonTone::Slate, stopGlyph()); }},
        {QStringLiteral("pre.png"), [] { return transportButton(32, ButtonTone::Slate, previousGlyph()); }},
        {QStringLiteral("next.png"), [] { return transportButton(32, ButtonTone::Slate, nextGlyph()); }},
        {QStringLiteral("volume.png"), [] { return volumeIcon(false); }},
        {QStringLiteral("no-volume.png"), [] { return volumeIcon(true); }},
        {QStringLiteral("fullscreen.png"), [] { return fullscreenIcon(); }},
        {QStringLiteral("MoviesFolder.png"), [] { return moviesFolderIcon(); }},
        {QStringLiteral("disc.png"), [] { return discIcon(); }},
        {QStringLiteral("playstatus.png"), [] { return playStatusIcon(); }},
        {QStringLiteral("dot.png"), [] { return dotIcon(); }},
        {QStringLiteral("information.png"), [] { return informationIcon(); }},
        {QStringLiteral("min.png"), [] { return titleGlyph(false); }},
        {QStringLiteral("close.png"), [] { return titleGlyph(true); }},
    };

    bool ok = writeIco(outDir, QStringLiteral("logo.ico"), written);
    for (const auto &[name, draw] : pictures)
        ok = writeImage(outDir, name, draw(), written) && ok;
    ok = writeImage(outDir, QStringLiteral("bg.jpg"), backgroundImage(), written, 85) && ok;
    // Only recorded files are read back.
    ok = verify(outDir, written) && ok;

    // The sheet is made only when every file was written and read back correctly.
    if (ok && !sheetPath.isEmpty() && !writeSheet(outDir, written, sheetPath)) {
        std::fprintf(stderr, "velmora_imagegen: cannot write %s\n", qPrintable(sheetPath));
        ok = false;
    }
    // Every file that was written is listed with its drawn size, even when the run failed.
    for (const Output &o : written)
        std::printf("%-18s %dx%d\n", qPrintable(o.name), o.size.width(), o.size.height());
    // 0 means everything succeeded, 1 means some file failed, and usage errors returned 2 earlier.
    return ok ? 0 : 1;
}
