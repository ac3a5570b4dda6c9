// SPDX-License-Identifier: GPL-3.0-or-later
// The button images, drawn on a 24-unit grid and scaled to the size asked for.
#include "frame/ui/buttonimages.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>
#include <map>

namespace tebo::frame {

namespace {

// A small palette that keeps the set of one look.
const QColor kInk(40, 40, 48);
const QColor kPaper(255, 255, 250);
const QColor kBlue(36, 96, 200);
const QColor kGreen(30, 150, 60);
const QColor kRed(210, 40, 40);
const QColor kYellow(250, 210, 70);
const QColor kGrey(140, 140, 150);
const QColor kCardTint(255, 248, 220);

// Widths are in grid units, because the painter is already scaled when a shape is drawn: a width
// of 1.5 becomes 3 pixels in a 48-pixel image. Round caps and joins keep short strokes from ending
// in hard corners.
QPen pen(const QColor& c, double width = 1.5) {
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The outline is derived from the fill, so a caller passes one colour; a white fill gets a
// mid-grey edge (255 / 1.4 is about 182). The pen and brush stay changed afterwards, so a caller
// that goes on drawing has to set its own again.
void polygon(QPainter& p, std::initializer_list<QPointF> points, const QColor& fill) {
    p.setPen(pen(fill.darker(140), 1.0));
    p.setBrush(fill);
    p.drawPolygon(QPolygonF(QList<QPointF>(points)));
}

// The address card every record command starts from.
void card(QPainter& p, const QRectF& r = QRectF(2.5, 5.5, 16, 12)) {
    // Border and tint come first and the text lines last, so the painter is left with the thin
    // grey pen.
    p.setPen(pen(kInk, 1.2));
    p.setBrush(kCardTint);
    p.drawRoundedRect(r, 1.5, 1.5);
    p.setPen(pen(kGrey, 1.0));
    // Lines start 3.5 below the top and stop short of the bottom edge. The default card runs from
    // 5.5 to 17.5, which gives lines at 9, 12 and 15; the next, at 18, fails the test against
    // 16.5. A card 8 high gets two.
    for (double y = r.top() + 3.5; y < r.bottom() - 1; y += 3)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

// A page with a folded corner.
void page(QPainter& p, const QRectF& r, const QColor& fill = kPaper) {
    // The fold has a fixed size in grid units whatever the page measures, so the rectangle must be
    // wider and higher than 4.
    const double f = 4;
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - f, r.top());
    path.lineTo(r.right(), r.top() + f);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setPen(pen(kInk, 1.2));
    p.setBrush(fill);
    p.drawPath(path);
    // The outline already holds the slanted edge; these two lines complete the folded triangle.
    // For a page at (3.5, 2.5) that is 13 wide, they meet at (12.5, 6.5).
    p.drawLine(QPointF(r.right() - f, r.top()), QPointF(r.right() - f, r.top() + f));
    p.drawLine(QPointF(r.right() - f, r.top() + f), QPointF(r.right(), r.top() + f));
}

// Both ends count: a rectangle from 6.5 to 18.5 with step 3 gets five lines, the last one exactly
// on the bottom. The step must be above zero, or y would not get past the bottom and the loop
// would not end.
void textLines(QPainter& p, const QRectF& r, double step = 3) {
    p.setPen(pen(kGrey, 1.0));
    for (double y = r.top(); y <= r.bottom(); y += step)
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
}

// A round badge in the lower right corner: a plus, a cross or a letter.
void badge(QPainter& p, const QColor& c, char mark, const QPointF& centre = {17.5, 17.5}) {
    // Radius 5.5 plus half the white ring's width reaches 6 units from the centre. Around 17.5
    // that ends at 23.5, and around 18, which the clipboard images pass, exactly at the grid's
    // edge of 24; a centre further out would be cut off.
    p.setPen(pen(Qt::white, 1.0));
    p.setBrush(c);
    p.drawEllipse(centre, 5.5, 5.5);
    p.setPen(pen(Qt::white, 2.0));
    const double d = 2.8;
    if (mark == '+') {
        p.drawLine(centre + QPointF(-d, 0), centre + QPointF(d, 0));
        p.drawLine(centre + QPointF(0, -d), centre + QPointF(0, d));
    } else if (mark == 'x') {
        // Diagonal arms are shortened by 0.6 to 2.2 in both directions, which makes them about 3.1
        // long, close to the 2.8 of the plus. Without this the cross would look larger than the
        // plus.
        p.drawLine(centre + QPointF(-d + 0.6, -d + 0.6), centre + QPointF(d - 0.6, d - 0.6));
        p.drawLine(centre + QPointF(-d + 0.6, d - 0.6), centre + QPointF(d - 0.6, -d + 0.6));
    } else if (mark == '>') {
        // This triangle gets the outline polygon() derives from white, not the white pen set
        // above. It reaches 3 to the right but 2 to the left of the centre.
        polygon(p, {centre + QPointF(-2, -3), centre + QPointF(3, 0), centre + QPointF(-2, 3)},
                Qt::white);
    } else {
        // Any other mark is drawn as text, centred in the square around the circle. The pixel size
        // is in grid units too, so the letter grows with the image.
        QFont f;
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(centre.x() - 5.5, centre.y() - 5.5, 11, 11), Qt::AlignCenter,
                   QString(QChar(mark)));
    }
}

// A triangle pointing left (dir -1) or right (dir 1) with its tip at x.
void arrow(QPainter& p, double tip, int dir, const QColor& c = kBlue, double half = 6) {
    // The triangle is centred on the grid's middle line, y = 12, and its depth is 1.2 times half
    // its height. With tip 18, direction 1 and the default half of 6, the base stands at 18 - 7.2
    // = 10.8 and runs from y 6 to 18.
    polygon(p,
            {{tip, 12}, {tip - dir * half * 1.2, 12 - half}, {tip - dir * half * 1.2, 12 + half}},
            c);
}

// Here x is the middle of the bar, not its left edge. A bar at 5.5 covers 4 to 7, which leaves one
// unit to the tip of the arrow that image 135 puts at 8.
void bar(QPainter& p, double x) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue.darker(130));
    p.drawRect(QRectF(x - 1.5, 5.5, 3, 13));
}

// The paper fill is opaque, so a window drawn later hides what it overlaps of an earlier one; the
// images with two windows depend on that order.
void window(QPainter& p, const QRectF& r, const QColor& title = kBlue) {
    p.setPen(pen(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(title);
    // An inset of 0.6 is half the border's width, so the title strip touches the border's inner
    // edge without painting over it.
    p.drawRect(QRectF(r.left() + 0.6, r.top() + 0.6, r.width() - 1.2, 3));
}

// The flap is an open line from corner to corner whose point lies one unit below the middle. In
// the envelope of image 265, with its centre at (12, 12), the point is at (12, 13).
void envelope(QPainter& p, const QRectF& r) {
    p.setPen(pen(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawRect(r);
    p.drawPolyline(
        QPolygonF({r.topLeft(), QPointF(r.center().x(), r.center().y() + 1), r.topRight()}));
}

void handset(QPainter& p, const QPointF& at, double scale, const QColor& c = kInk) {
    p.save();
    p.translate(at);
    p.scale(scale, scale);
    QPainterPath path;
    path.moveTo(-7, -3);
    path.cubicTo(-7, -7, 7, -7, 7, -3);
    path.lineTo(7, -1);
    path.lineTo(3.5, -1);
    path.lineTo(3.5, -3);
    path.cubicTo(2, -4, -2, -4, -3.5, -3);
    path.lineTo(-3.5, -1);
    path.lineTo(-7, -1);
    path.closeSubpath();
    p.setPen(pen(c.darker(150), 0.8));
    p.setBrush(c);
    p.drawPath(path);
    p.restore();
}

// All measures follow from the head's radius: the body is 3.6 radii wide and ends 4 radii below
// the head's centre. Its curve peaks at about 1.9 radii, which leaves a gap under the head. Radius
// 3 at (8, 6.5) gives a body ending at y 18.5.
void person(QPainter& p, const QPointF& head, double r, const QColor& c) {
    p.setPen(pen(c.darker(150), 1.0));
    p.setBrush(c);
    p.drawEllipse(head, r, r);
    QPainterPath body;
    body.moveTo(head.x() - r * 1.8, head.y() + r * 4);
    body.cubicTo(head.x() - r * 1.8, head.y() + r * 1.2, head.x() + r * 1.8, head.y() + r * 1.2,
                 head.x() + r * 1.8, head.y() + r * 4);
    body.closeSubpath();
    p.drawPath(body);
}

// Takes any short text, as the question mark and the at sign below show. The family is the
// application's default font, since no name is given, and px counts grid units.
void kana(QPainter& p, const QRectF& r, const QString& text, const QColor& c, int px = 10) {
    QFont f;
    f.setPixelSize(px);
    f.setBold(true);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, text);
}

void magnifier(QPainter& p, const QPointF& c, double r) {
    p.setPen(pen(kInk, 2.0));
    p.setBrush(QColor(200, 230, 255));
    p.drawEllipse(c, r, r);
    p.setPen(pen(QColor(120, 80, 40), 3.0));
    // A diagonal offset of 0.72 r lies about 1.02 r from the centre, so the handle starts right on
    // the rim. For radius 6.5 around (10, 10) it runs from about 14.7 to 20.5 in both directions.
    const double d = r * 0.72;
    p.drawLine(c + QPointF(d, d), c + QPointF(d + r * 0.9, d + r * 0.9));
}

// Painted from back to front: board, paper, clip, then the text. The brown pen serves the first
// three, and textLines comes last because it replaces that pen.
void clipboard(QPainter& p) {
    p.setPen(pen(QColor(110, 70, 30), 1.2));
    p.setBrush(QColor(200, 150, 90));
    p.drawRoundedRect(QRectF(3.5, 3.5, 14, 18), 1.5, 1.5);
    p.setBrush(kPaper);
    p.drawRect(QRectF(5.5, 6.5, 10, 13));
    p.setBrush(kGrey);
    p.drawRoundedRect(QRectF(7.5, 2, 6, 3), 1, 1);
    textLines(p, QRectF(7, 9.5, 7, 8));
}

void gear(QPainter& p, const QPointF& c, double r) {
    QPainterPath path;
    const int teeth = 8;
    // Sixteen steps of 22.5 degrees alternate between tooth tips at r and gaps at 0.72 r. Every
    // step adds two points, 0.18 radians to either side, which makes tips and gaps flat. Half a
    // step is about 0.196 radians, so 0.18 keeps neighbouring points from crossing.
    for (int i = 0; i < teeth * 2; ++i) {
        const double a = i * M_PI / teeth;
        const double rr = (i % 2 == 0) ? r : r * 0.72;
        const QPointF q1 = c + QPointF(rr * std::cos(a - 0.18), rr * std::sin(a - 0.18));
        const QPointF q2 = c + QPointF(rr * std::cos(a + 0.18), rr * std::sin(a + 0.18));
        if (i == 0)
            path.moveTo(q1);
        else
            path.lineTo(q1);
        path.lineTo(q2);
    }
    path.closeSubpath();
    // The hub joins the same path as a closed shape of its own. Under odd-even filling a point
    // inside it is enclosed twice and stays unpainted, so the background shows through the hole.
    path.addEllipse(c, r * 0.3, r * 0.3);
    path.setFillRule(Qt::OddEvenFill);
    p.setPen(pen(kInk, 1.0));
    p.setBrush(kGrey.lighter(120));
    p.drawPath(path);
}

void globe(QPainter& p, const QPointF& c, double r) {
    p.setPen(pen(kBlue.darker(130), 1.2));
    p.setBrush(QColor(150, 200, 250));
    p.drawEllipse(c, r, r);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r * 0.45, r);
    p.drawLine(c + QPointF(-r, 0), c + QPointF(r, 0));
    p.drawLine(c + QPointF(0, -r), c + QPointF(0, r));
}

using Painter = std::function<void(QPainter&)>;

// Maps a bitmap number to the function that draws it. The table is built on the first call and
// shared from then on. An entry draws in 24-unit coordinates and may leave the painter in any
// state, because buttonImage makes a new painter for each image. A number may be listed once; of
// two entries with one key the map would keep a single one.
const std::map<int, Painter>& painters() {
    static const std::map<int, Painter> table = {
        {105,
         [](QPainter& p) {  // biorhythm: three waves
             const QColor colours[] = {kRed, kBlue, kGreen};
             for (int k = 0; k < 3; ++k) {
                 QPainterPath path;
                 for (int i = 0; i <= 40; ++i) {
                     const double x = 2 + i * 0.5;
                     // The minus sign turns the wave upright, as y grows downwards. Amplitude 7
                     // around 12 keeps it between 5 and 19. The waves differ in length and start:
                     // 1, 1.35 and 1.7 periods, shifted by 0, 1 and 2 radians, so the first starts
                     // at y 12 and the second near 6.1.
                     const double y = 12 - 7 * std::sin((i / 40.0) * 2 * M_PI * (1 + k * 0.35) + k);
                     if (i == 0)
                         path.moveTo(x, y);
                     else
                         path.lineTo(x, y);
                 }
                 p.setPen(pen(colours[k], 1.6));
                 p.setBrush(Qt::NoBrush);
                 p.drawPath(path);
             }
             p.setPen(pen(kInk, 1.0));
             p.drawLine(QPointF(2, 12), QPointF(22, 12));
         }},
        {108,
         [](QPainter& p) {  // the separator: a gap marker
             p.setPen(QPen(kGrey, 1.0, Qt::DashLine));
             p.drawLine(QPointF(12, 2), QPointF(12, 22));
             // The two tips, at x 4 and 20, point away from the dashed line in the middle.
             polygon(p, {{4, 12}, {8, 8}, {8, 16}}, kGrey);
             polygon(p, {{20, 12}, {16, 8}, {16, 16}}, kGrey);
         }},
        {109,
         [](QPainter& p) {
             globe(p, {12, 12}, 9);
         }},
        {110,
         [](QPainter& p) {  // communication program: a terminal
             p.setPen(pen(kInk, 1.2));
             p.setBrush(QColor(60, 60, 70));
             p.drawRoundedRect(QRectF(2.5, 3.5, 19, 14), 1.5, 1.5);
             p.setPen(pen(QColor(120, 255, 120), 1.5));
             p.drawPolyline(QPolygonF({QPointF(6, 7.5), QPointF(9, 10.5), QPointF(6, 13.5)}));
             p.drawLine(QPointF(11, 13.5), QPointF(16, 13.5));
             p.setPen(pen(kInk, 1.2));
             p.setBrush(kGrey);
             p.drawRect(QRectF(7.5, 18.5, 9, 2.5));
         }},
        {111,
         [](QPainter& p) {  // text conversion: a card becomes a text page
             card(p, QRectF(1.5, 3.5, 11, 8));
             page(p, QRectF(11.5, 10.5, 10, 12));
             // Starts at 15, just below the page's fold, which ends at 14.5; step 2.5 then gives
             // lines at 15, 17.5 and 20.
             textLines(p, QRectF(13.5, 15, 6, 6), 2.5);
             p.setPen(pen(kGreen, 2.0));
             p.drawLine(QPointF(5, 14), QPointF(5, 19));
             p.drawLine(QPointF(5, 19), QPointF(9, 19));
             polygon(p, {{10.5, 19}, {8, 16.8}, {8, 21.2}}, kGreen);
         }},
        {113,
         [](QPainter& p) {  // data file information
             page(p, QRectF(3.5, 2.5, 13, 17));
             textLines(p, QRectF(5.5, 7, 8, 8));
             badge(p, kBlue, 'i');
         }},
        {115,
         [](QPainter& p) {
             clipboard(p);
             badge(p, kGreen, '+', {18, 18});
         }},
        {116,
         [](QPainter& p) {
             clipboard(p);
             badge(p, kRed, 'x', {18, 18});
         }},
        {117,
         [](QPainter& p) {  // dial: the handset over a dial pad
             p.setPen(Qt::NoPen);
             p.setBrush(kInk);
             // Keys start at x 7, 11 and 15 and at y 12, 15.5 and 19. The handset drawn after them
             // ends near y 7.7, so the two do not touch.
             for (int r = 0; r < 3; ++r)
                 for (int c = 0; c < 3; ++c) p.drawRect(QRectF(7 + c * 4, 12 + r * 3.5, 2.5, 2.2));
             handset(p, {12, 9}, 1.35, kRed);
         }},
        {126,
         [](QPainter& p) {
             card(p);
             badge(p, kRed, 'x');
         }},
        {128, [](QPainter& p) { arrow(p, 18, 1); }},
        {130, [](QPainter& p) { arrow(p, 6, -1); }},
        {135,
         [](QPainter& p) {
             bar(p, 5.5);
             arrow(p, 8, -1);
         }},
        {138,
         [](QPainter& p) {
             bar(p, 18.5);
             arrow(p, 16, 1);
         }},
        {141,
         [](QPainter& p) {  // help
             p.setPen(pen(kBlue.darker(140), 1.0));
             p.setBrush(kBlue);
             p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
             kana(p, QRectF(2, 2, 20, 20), "?", Qt::white, 15);
         }},
        {143,
         [](QPainter& p) {
             card(p);
             badge(p, kGreen, '+');
         }},
        {145,
         [](QPainter& p) {  // edit: a card and a pencil
             card(p);
             p.save();
             // The pencil is drawn upright around the new origin with its point at (0, 7). Turned
             // by -45 degrees, the point lands near (22, 20) and the other end near (9, 7), so it
             // lies across the card from upper left to lower right.
             p.translate(17, 15);
             p.rotate(-45);
             p.setPen(pen(kInk, 0.8));
             p.setBrush(kYellow);
             p.drawRect(QRectF(-2, -9, 4, 12));
             p.setBrush(QColor(240, 150, 150));
             p.drawRect(QRectF(-2, -11, 4, 2));
             polygon(p, {{-2, 3}, {2, 3}, {0, 7}}, QColor(230, 200, 160));
             p.restore();
         }},
        {147,
         [](QPainter& p) {  // switch the data file: two files and a turn
             page(p, QRectF(2.5, 2.5, 10, 13), QColor(220, 235, 255));
             page(p, QRectF(11.5, 8.5, 10, 13));
             p.setPen(pen(kGreen, 1.8));
             p.setBrush(Qt::NoBrush);
             // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
             // The quarter circle therefore starts at the left, (4, 18), and ends at the bottom,
             // (8, 22), where the arrowhead takes over.
             p.drawArc(QRectF(4, 14, 8, 8), 180 * 16, 90 * 16);
             polygon(p, {{11, 22}, {8, 19.5}, {8, 24}}, kGreen);
         }},
        {149,
         [](QPainter& p) {  // exit: a door and an arrow out
             p.setPen(pen(kInk, 1.2));
             p.setBrush(QColor(170, 110, 60));
             p.drawRect(QRectF(3.5, 2.5, 10, 19));
             p.setBrush(kYellow);
             p.drawEllipse(QPointF(11, 12), 1, 1);
             p.setPen(pen(kRed, 2.2));
             p.drawLine(QPointF(13, 12), QPointF(19, 12));
             polygon(p, {{22.5, 12}, {18, 8}, {18, 16}}, kRed);
         }},
        {151,
         [](QPainter& p) {  // list display: lines with marks
             p.setPen(pen(kInk, 1.2));
             p.setBrush(kPaper);
             p.drawRect(QRectF(2.5, 3.5, 19, 17));
             for (int i = 0; i < 4; ++i) {
                 p.setPen(Qt::NoPen);
                 p.setBrush(kBlue);
                 // Marks start at 6, 9.7, 13.4 and 17.1; the last ends at 19.3, inside the frame
                 // that ends at 20.5. The line beside a mark lies 1.1 lower than its top, at half
                 // its height of 2.2.
                 p.drawRect(QRectF(4.5, 6 + i * 3.7, 2.5, 2.2));
                 p.setPen(pen(kGrey, 1.2));
                 p.drawLine(QPointF(9, 7.1 + i * 3.7), QPointF(19, 7.1 + i * 3.7));
             }
         }},
        {153,
         [](QPainter& p) {  // category view: marked tabs
             const QColor tabs[] = {kRed, kGreen, kBlue};
             for (int i = 0; i < 3; ++i) {
                 p.setPen(pen(kInk, 1.0));
                 p.setBrush(tabs[i]);
                 p.drawRect(QRectF(3.5 + i * 6, 3.5, 5, 5));
             }
             // Drawn after the tabs, so the card's upper border runs over their lower edges and
             // they seem to stand behind it. The letter is centred at (6, 6), the middle of the
             // first tab.
             card(p, QRectF(2.5, 8.5, 19, 13));
             kana(p, QRectF(3, 2, 6, 8), "A", Qt::white, 6);
         }},
        {155,
         [](QPainter& p) {  // index view: the kana rows
             p.setPen(pen(kInk, 1.0));
             p.setBrush(kYellow);
             p.drawRect(QRectF(14.5, 2.5, 7, 19));
             card(p, QRectF(2.5, 5.5, 12, 14));
             kana(p, QRectF(14, 2, 8, 10), QString::fromUtf8("あ"), kInk, 7);
             kana(p, QRectF(14, 11, 8, 10), QString::fromUtf8("か"), kInk, 7);
         }},
        {160,
         [](QPainter& p) {  // sort: bars in order and an arrow down
             p.setPen(Qt::NoPen);
             p.setBrush(kBlue);
             // Bars become longer downwards: widths 4, 7, 10 and 13, starting at y 4, 8.5, 13 and
             // 17.5.
             for (int i = 0; i < 4; ++i) p.drawRect(QRectF(3, 4 + i * 4.5, 4 + i * 3, 3));
             p.setPen(pen(kGreen, 2.0));
             p.drawLine(QPointF(19, 3), QPointF(19, 17));
             polygon(p, {{19, 22}, {15.5, 17}, {22.5, 17}}, kGreen);
         }},
        {165,
         [](QPainter& p) {
             gear(p, {12, 12}, 9.5);
         }},
        {177,
         [](QPainter& p) {  // switch windows
             // The window with the grey title goes first and is partly covered by the blue one.
             window(p, QRectF(2.5, 2.5, 13, 11), kGrey);
             window(p, QRectF(8.5, 9.5, 13, 11));
         }},
        {191,
         [](QPainter& p) {  // memo: a yellow note
             p.setPen(pen(QColor(170, 140, 30), 1.2));
             p.setBrush(kYellow);
             QPainterPath path;
             path.moveTo(3.5, 3.5);
             path.lineTo(20.5, 3.5);
             path.lineTo(20.5, 15.5);
             path.lineTo(14.5, 20.5);
             path.lineTo(3.5, 20.5);
             path.closeSubpath();
             p.drawPath(path);
             p.drawLine(QPointF(14.5, 20.5), QPointF(14.5, 15.5));
             p.drawLine(QPointF(14.5, 15.5), QPointF(20.5, 15.5));
             p.setPen(pen(QColor(150, 120, 20), 1.0));
             // Lines at 7.5, 10.5 and 13.5; the limit of 15 keeps them above the turned corner,
             // which begins at 15.5.
             for (double y = 7.5; y < 15; y += 3) p.drawLine(QPointF(6, y), QPointF(18, y));
         }},
        {194,
         [](QPainter& p) {  // family: two people and a child
             person(p, {8, 6.5}, 3, kBlue);
             person(p, {16.5, 7.5}, 2.7, kRed);
             // Drawn last, so the child stands in front of the two larger figures.
             person(p, {12.5, 14}, 1.9, kGreen);
         }},
        {208,
         [](QPainter& p) {  // restore the window's size
             window(p, QRectF(6.5, 2.5, 15, 12), kGrey);
             window(p, QRectF(2.5, 8.5, 15, 13));
         }},
        {216,
         [](QPainter& p) {
             magnifier(p, {10, 10}, 6.5);
         }},
        {219,
         [](QPainter& p) {  // next reading
             // With half 5.5 an arrow is 6.6 deep, so the second one starts at 14.4, just past the
             // first tip at 14. The image for the previous reading is the mirror of this one: tips
             // at 24 - 21 = 3 and 24 - 14 = 10.
             arrow(p, 14, 1, kGreen, 5.5);
             arrow(p, 21, 1, kGreen, 5.5);
             kana(p, QRectF(0, 0, 11, 11), QString::fromUtf8("ア"), kInk, 10);
         }},
        {222,
         [](QPainter& p) {  // previous reading
             arrow(p, 3, -1, kGreen, 5.5);
             arrow(p, 10, -1, kGreen, 5.5);
             kana(p, QRectF(13, 0, 11, 11), QString::fromUtf8("ア"), kInk, 10);
         }},
        {225,
         [](QPainter& p) {  // image: a framed picture
             p.setPen(pen(kInk, 1.2));
             p.setBrush(QColor(170, 215, 255));
             p.drawRect(QRectF(2.5, 4.5, 19, 15));
             polygon(p, {{3.5, 18.5}, {10, 10}, {15, 15}, {17, 13}, {20.5, 18.5}}, kGreen);
             p.setPen(Qt::NoPen);
             p.setBrush(kYellow);
             p.drawEllipse(QPointF(17, 8.5), 2, 2);
         }},
        {240,
         [](QPainter& p) {  // list view's display mode: lines and a grid
             p.setPen(pen(kInk, 1.2));
             p.setBrush(kPaper);
             p.drawRect(QRectF(2.5, 3.5, 9, 17));
             p.drawRect(QRectF(12.5, 3.5, 9, 17));
             textLines(p, QRectF(4, 6.5, 6, 12), 3);
             p.setPen(pen(kGrey, 1.0));
             p.drawLine(QPointF(17, 4), QPointF(17, 20));
             // The test excludes 20, so the right pane gets lines at 8, 12 and 16, while textLines
             // in the left pane includes its end.
             for (double y = 8; y < 20; y += 4) p.drawLine(QPointF(13, y), QPointF(21, y));
         }},
        {243,
         [](QPainter& p) {  // wide view: a wide window and arrows out
             window(p, QRectF(4.5, 6.5, 15, 11));
             polygon(p, {{1, 12}, {4, 9}, {4, 15}}, kGreen);
             polygon(p, {{23, 12}, {20, 9}, {20, 15}}, kGreen);
         }},
        {246,
         [](QPainter& p) {  // mail document: a letter with a pen
             page(p, QRectF(3.5, 2.5, 13, 18));
             textLines(p, QRectF(5.5, 7, 8, 10));
             envelope(p, QRectF(11.5, 13.5, 10, 7));
         }},
        {249,
         [](QPainter& p) {  // phone book
             p.setPen(pen(QColor(20, 60, 120), 1.2));
             p.setBrush(kBlue);
             p.drawRoundedRect(QRectF(4.5, 2.5, 15, 19), 1.5, 1.5);
             p.setBrush(kPaper);
             p.drawRect(QRectF(17.5, 4.5, 2, 15));
             // Scale 0.8 makes the handset about 11 wide, from 5.9 to 17.1, which keeps it left of
             // the white page edge at 17.5.
             handset(p, {11.5, 13}, 0.8, Qt::white);
         }},
        {252,
         [](QPainter& p) {  // list view: a table
             p.setPen(pen(kInk, 1.2));
             p.setBrush(kPaper);
             p.drawRect(QRectF(2.5, 3.5, 19, 17));
             p.setPen(Qt::NoPen);
             p.setBrush(kBlue);
             p.drawRect(QRectF(3.1, 4.1, 17.8, 3.4));
             p.setPen(pen(kGrey, 1.0));
             for (double y = 11; y < 20; y += 3.5) p.drawLine(QPointF(3, y), QPointF(21, y));
             p.drawLine(QPointF(9, 8), QPointF(9, 20));
         }},
        {255,
         [](QPainter& p) {  // the program's card with its mark: version box and sample
             p.setPen(pen(kInk, 1.2));
             p.setBrush(kCardTint);
             p.drawRoundedRect(QRectF(1.5, 4.5, 21, 15), 2, 2);
             p.setPen(pen(kRed, 2.0));
             p.drawLine(QPointF(4.5, 8), QPointF(10.5, 8));
             p.drawLine(QPointF(4.5, 10.5), QPointF(10.5, 10.5));
             p.drawLine(QPointF(7.5, 10.5), QPointF(7.5, 16));
             textLines(p, QRectF(12.5, 9, 7, 8));
         }},
        {258,
         [](QPainter& p) {  // move and copy
             page(p, QRectF(2.5, 2.5, 10, 13), QColor(220, 235, 255));
             page(p, QRectF(11.5, 8.5, 10, 13));
             p.setPen(pen(kGreen, 2.0));
             p.drawLine(QPointF(5, 19), QPointF(9, 19));
             polygon(p, {{11, 19}, {8.5, 16.5}, {8.5, 21.5}}, kGreen);
         }},
        {261,
         [](QPainter& p) {  // run an extension application
             window(p, QRectF(2.5, 3.5, 16, 14));
             badge(p, kGreen, '>');
         }},
        {264,
         [](QPainter& p) {  // end the view: a window closed
             window(p, QRectF(2.5, 3.5, 17, 15));
             badge(p, kRed, 'x');
         }},
        {265,
         [](QPainter& p) {  // internet mail
             envelope(p, QRectF(2.5, 5.5, 19, 13));
             p.setPen(Qt::NoPen);
             p.setBrush(kBlue);
             p.drawEllipse(QPointF(17.5, 17.5), 5.5, 5.5);
             kana(p, QRectF(12, 12, 11, 11), "@", Qt::white, 9);
         }},
        {266,
         [](QPainter& p) {  // the disabled overlay: hatching on the transparent red
             // In device pixels, every other diagonal, so half of the button shows at any size.
             p.resetTransform();
             // The width serves for both directions, as buttonImage makes square images.
             const int s = p.device()->width();
             p.fillRect(QRect(0, 0, s, s), kOverlayTransparent);
             p.setRenderHint(QPainter::Antialiasing, false);
             p.setPen(QPen(QColor(192, 192, 192), 0));
             // A line joins the pixels whose x + y is d + s - 1. For s = 4 the sums are -1, 1, 3
             // and 5, which paints 8 of the 16 pixels grey and leaves the other 8 in the overlay's
             // colour. With step 1 nothing of that colour would remain.
             for (int d = -s; d < s; d += 2) p.drawLine(QPoint(d, s - 1), QPoint(d + s - 1, 0));
         }},
    };
    return table;
}

}  // namespace

// Tells whether the table knows the number; buttonImage can still return a null pixmap for it when
// the size is zero or negative.
bool hasButtonImage(int bitmap) { return painters().count(bitmap) > 0; }

// Looks up the drawing function, prepares a square image and lets the function paint on it. An
// unknown number or a size below 1 gives a null pixmap. A new pixmap has undefined contents, so it
// is filled before anything is drawn.
QPixmap buttonImage(int bitmap, int size) {
    const auto it = painters().find(bitmap);
    if (it == painters().end() || size <= 0) return {};
    QPixmap image(size, size);
    // The overlay keeps pure red exact: no smoothing may blend it.
    image.fill(bitmap == 266 ? kOverlayTransparent : QColor(Qt::transparent));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, bitmap != 266);
    p.setRenderHint(QPainter::TextAntialiasing);
    // From here on 24 units span the image: at size 48 the grid's middle, 12, falls on pixel 24,
    // and at size 16 a unit is two thirds of a pixel. The scale must be set before the drawing
    // function runs.
    p.scale(size / 24.0, size / 24.0);
    it->second(p);
    return image;
}

}  // namespace tebo::frame
