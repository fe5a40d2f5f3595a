// Our own artwork: one glyph per meaning, drawn in a 32-unit design square (the banner in pixels).
#include "client/unx/motif/framework/icongen/artwork.h"
#include <cmath>

namespace {
// ---- parts shared by several glyphs ----

void drum(Canvas &c, double x, double y, double w, double h)
{
    // The rim ellipses are 14% of the height in radius and set in by that much, so the drum fills
    // exactly y to y + h: at h = 17, ry is 2.38.
    double ry = h * 0.14;
    c.ellipse(x + w / 2, y + h - ry, w / 2, ry, NV);
    c.rect(x, y + ry, x + w, y + h - ry, NV);
    c.ellipse(x + w / 2, y + ry, w / 2, ry, NV);
    // The same three shapes again, one unit smaller, over the NV silhouette; what stays visible of
    // NV is the outline, so the dark shapes must come first.
    c.ellipse(x + w / 2, y + h - ry, w / 2 - 1, ry - 1, B);
    c.rect(x + 1, y + ry, x + w - 1, y + h - ry, B);
    c.line(x + 1, y + h * 0.5, x + w - 1, y + h * 0.5, 0.8, LB);
    // The lid goes last because the body rectangle starts at the lid's middle and would otherwise
    // hide its lower half.
    c.ellipse(x + w / 2, y + ry, w / 2 - 1, ry - 1, LC);
}

// Draws a shaft from (x0, y0) and a head whose tip lies exactly on (x1, y1). The head grows with
// the thickness t, not with the length, so the two points should be more than 2.2 t apart for a
// shaft to show.
void arrow(Canvas &c, double x0, double y0, double x1, double y1, double t, uint8_t col)
{
    double dx = x1 - x0, dy = y1 - y0;
    double l = std::sqrt(dx * dx + dy * dy);
    // Both points equal gives no direction, and the division below would be by zero; nothing is
    // drawn then.
    if (l <= 0)
        return;
    double ux = dx / l, uy = dy / l, head = t * 2.2;
    // The shaft ends at the base of the head, not at the tip, where its round end would blunt the
    // point. For gBackup, (16, 1) to (16, 14) with t = 4, the head is 8.8 long and its base lies
    // at y = 5.2.
    double bx = x1 - ux * head, by = y1 - uy * head;
    c.line(x0, y0, bx, by, t, col);
    // (-uy, ux) is the direction turned by a right angle; 0.8 of the head length to each side
    // makes the base 14.08 wide for t = 4.
    c.polygon({{x1, y1}, {bx - uy * head * 0.8, by + ux * head * 0.8}, {bx + uy * head * 0.8, by - ux * head * 0.8}}, col);
}

void carton(Canvas &c, double x, double y, double w, double h)
{
    // The body takes the lower three quarters of the height; the top quarter is left for the open
    // flaps, which reach one unit past it on both sides.
    c.box(x, y + h * 0.25, x + w, y + h, 1.2, D, LY);
    c.polygon({{x - 1, y + h * 0.25}, {x + w * 0.2, y}, {x + w * 0.8, y}, {x + w + 1, y + h * 0.25}}, D);
    c.polygon({{x + 0.5, y + h * 0.25 - 0.3}, {x + w * 0.22, y + 1}, {x + w * 0.78, y + 1}, {x + w - 0.5, y + h * 0.25 - 0.3}}, Y);
    // The tape starts on the body's top edge and so has to follow the box, whose outline it
    // interrupts.
    c.rect(x + w * 0.42, y + h * 0.25, x + w * 0.58, y + h * 0.55, Y);
}

void page(Canvas &c, double x, double y, double w, double h, bool lines)
{
    // The dog-ear is 30% of the width and is used for both directions, so the cut stays at 45
    // degrees whatever the page's height.
    double f = w * 0.3;
    c.polygon({{x, y}, {x + w - f, y}, {x + w, y + f}, {x + w, y + h}, {x, y + h}}, K);
    // Insetting the slanted edge by 1 down and 0.4 sideways moves it 1.4 / √2, about one unit, so
    // the outline is as thick there as on the straight sides.
    c.polygon({{x + 1, y + 1}, {x + w - f - 0.4, y + 1}, {x + w - 1, y + f + 0.4}, {x + w - 1, y + h - 1}, {x + 1, y + h - 1}}, W);
    c.polygon({{x + w - f, y}, {x + w - f, y + f}, {x + w, y + f}}, L);
    // Text lines step down by 16% of the height and stop 2.5 units above the bottom edge. For
    // gFile (y = 1, h = 30) they fall at 12.4, 17.2, 22 and 26.8, as the limit is 28.5.
    if (lines)
        for (double ly = y + h * 0.38; ly < y + h - 2.5; ly += h * 0.16)
            c.line(x + w * 0.2, ly, x + w * 0.8, ly, 1.0, N);
}

void folder(Canvas &c, double x, double y, double w, double h, bool open)
{
    c.polygon({{x, y + h * 0.15}, {x + w * 0.4, y + h * 0.15}, {x + w * 0.5, y + h * 0.3}, {x + w, y + h * 0.3}, {x + w, y + h}, {x, y + h}}, D);
    c.rect(x + 1, y + h * 0.15 + 1, x + w - 1, y + h - 1, Y);
    // The open front leaf is a slanted shape that reaches 2 units past the right side. In
    // gFolderOpen that is x = 33, beyond the 32-unit square; the canvas cuts it off. A closed
    // folder gets just a light stripe.
    if (open)
        c.polygon({{x + w * 0.18, y + h * 0.45}, {x + w + 2, y + h * 0.45}, {x + w - 1, y + h - 1}, {x + 1, y + h - 1}}, LY);
    else
        c.rect(x + 1, y + h * 0.38, x + w - 1, y + h * 0.44, LY);
}

void cross(Canvas &c, double cx, double cy, double r, uint8_t col)
{
    // The strokes have round ends, so the cross reaches r + 0.275 r from its centre: r = 7 at (22,
    // 22) in gFileDel ends at about 30.9, still inside the square.
    c.line(cx - r, cy - r, cx + r, cy + r, r * 0.55, col);
    c.line(cx - r, cy + r, cx + r, cy - r, r * 0.55, col);
}

void checkBox(Canvas &c, int state)
{
    // States: 3 is a black tick, 2 the same tick in grey, 1 a grey square; 0, like any other
    // value, leaves the box empty. The strokes are heavy because these glyphs are also drawn at 12
    // pixels, where 3 units are 1.1 pixels.
    c.box(3, 3, 29, 29, 3, K, W);
    if (state == 3)
        c.polyline({{8, 16}, {14, 23}, {25, 8}}, 5, K);
    else if (state == 2)
        c.polyline({{8, 16}, {14, 23}, {25, 8}}, 5, N);
    else if (state == 1)
        c.rect(10, 10, 22, 22, N);
}

void magnifier(Canvas &c)
{
    c.ellipse(13, 13, 10, 10, LC);
    // The ring grows inwards from radius 10, so it covers the edge of the glass painted before it.
    c.ring(13, 13, 10, 10, 3, D);
    // The handle starts at the ring's outer edge (9.9 units from the centre), and its round end
    // overlaps the ring so that no gap shows.
    c.line(20, 20, 29, 29, 5, K);
}

// The body colour is the one thing that tells the yellow gPassword key from the light grey
// gPassOld one.
void keyGlyph(Canvas &c, uint8_t body)
{
    c.ellipse(10, 16, 8, 8, D);
    c.ellipse(10, 16, 6, 6, body);
    // Painting T writes index 0 over the bow and so punches a real transparent hole; it has to
    // follow both fills.
    c.ellipse(8, 16, 2, 2, T);
    c.rect(16, 14, 30, 18, D);
    c.rect(17, 15, 29.5, 17, body);
    c.rect(23, 18, 26, 23, D);
    c.rect(27, 18, 30, 21, D);
}

void clockGlyph(Canvas &c)
{
    c.ellipse(16, 16, 14, 14, K);
    c.ellipse(16, 16, 12, 12, W);
    for (int i = 0; i < 4; i++) {
        // The marks pair up by index, 11 units from the centre: (16, 5), (27, 16), (16, 27) and
        // (5, 16).
        double tx[4] = {16, 27, 16, 5}, ty[4] = {5, 16, 27, 16};
        c.ellipse(tx[i], ty[i], 1.2, 1.2, D);
    }
    c.line(16, 16, 16, 7, 2.2, K);
    c.line(16, 16, 23, 19, 2.2, R);
}

void funnel(Canvas &c, uint8_t fill)
{
    std::vector<Pt> f = {{2, 4}, {30, 4}, {19, 16}, {19, 28}, {13, 25}, {13, 16}};
    c.polygon(f, NV);
    // The inner shape repeats the outline's corners in the same order, pulled in by hand; a change
    // to one needs the same change to the other.
    c.polygon({{5, 5.5}, {27, 5.5}, {17.5, 15.5}, {17.5, 25.5}, {14.5, 24}, {14.5, 15.5}}, fill);
}

void monitor(Canvas &c, double x, double y, double w, double h)
{
    // Screen, neck and foot take 72%, 16% and 12% of the height, so the glyph scales as a whole.
    // With y = 2 and h = 12 the foot ends at y = 14, where the cables of gConnInfo begin.
    c.box(x, y, x + w, y + h * 0.72, 1.5, D, LB);
    c.rect(x + w * 0.42, y + h * 0.72, x + w * 0.58, y + h * 0.88, D);
    c.rect(x + w * 0.22, y + h * 0.88, x + w * 0.78, y + h, D);
}

void trafficLight(Canvas &c, int lit)
{
    c.box(9, 1, 23, 31, 1.5, K, D);
    // Lamps count from the top: 1 lights red, 2 yellow, 3 green. With 0 all three stay grey, which
    // gLightNeutral uses.
    uint8_t lamps[3] = {lit == 1 ? R : N, lit == 2 ? Y : N, lit == 3 ? G : N};
    for (int i = 0; i < 3; i++)
        c.ellipse(16, 6.5 + i * 9.5, 4, 4, lamps[i]);
}

// ---- glyphs by meaning ----

void gSelectA(Canvas &c) { checkBox(c, 3); }
void gSelectP(Canvas &c) { checkBox(c, 1); }
void gSelectF(Canvas &c) { checkBox(c, 2); }
void gSelectN(Canvas &c) { checkBox(c, 0); }

void gPassword(Canvas &c) { keyGlyph(c, Y); }
void gPassOld(Canvas &c) { keyGlyph(c, L); }

void gBackup(Canvas &c)
{
    drum(c, 6, 13, 20, 17);
    // The head is painted over the drum and its tip ends just below the drum's top at y = 13, so
    // it reads as going in. gRestore mirrors this, starting inside the drum and leaving through
    // the bottom. Green marks backup and restore, blue archive and retrieve.
    arrow(c, 16, 1, 16, 14, 4, G);
}
void gRestore(Canvas &c)
{
    drum(c, 6, 2, 20, 17);
    arrow(c, 16, 14, 16, 31, 4, G);
}
void gArchive(Canvas &c)
{
    carton(c, 4, 13, 24, 17);
    arrow(c, 16, 0, 16, 16, 4, B);
}
void gRetrieve(Canvas &c)
{
    carton(c, 4, 2, 24, 17);
    arrow(c, 16, 12, 16, 31, 4, B);
}
void gStart(Canvas &c)
{
    c.ellipse(16, 16, 14, 14, NV);
    c.ellipse(16, 16, 12.5, 12.5, G);
    c.polygon({{12, 8}, {24, 16}, {12, 24}}, W);
}

// The armed look: the glyph pressed onto a light tile.
void armed(Canvas &c, void (*glyph)(Canvas &))
{
    // The tile is painted before the shift and so keeps filling the whole square; only the glyph
    // moves.
    c.box(0, 0, 32, 32, 1.2, B, LB);
    // 0.8 units are exactly one pixel at 40 × 40, the size of every entry in the table that uses
    // this look (40 / 32 = 1.25 pixels per unit).
    c.offset(0.8, 0.8);
    glyph(c);
    // The offset is absolute and stays in force until set again, so it is cleared for whatever is
    // drawn next.
    c.offset(0, 0);
}
void greyed(Canvas &c, void (*glyph)(Canvas &))
{
    // The glyph has to be complete first: greyOut recolours the pixels already there and has no
    // effect on later shapes.
    glyph(c);
    c.greyOut();
}

void gBkupP(Canvas &c) { armed(c, gBackup); }
void gBkupX(Canvas &c) { greyed(c, gBackup); }
void gRestP(Canvas &c) { armed(c, gRestore); }
void gRestX(Canvas &c) { greyed(c, gRestore); }
void gArchP(Canvas &c) { armed(c, gArchive); }
void gArchX(Canvas &c) { greyed(c, gArchive); }
void gRetP(Canvas &c) { armed(c, gRetrieve); }
void gRetX(Canvas &c) { greyed(c, gRetrieve); }
void gStartP(Canvas &c) { armed(c, gStart); }

// The hub's large buttons: a page travelling to or from the store.
void gHubBackup(Canvas &c)
{
    page(c, 1, 3, 12, 16, true);
    drum(c, 17, 14, 14, 16);
    // The arrow comes last in the four hub glyphs because it overlaps the store it starts from or
    // points into.
    arrow(c, 9, 21, 20, 25, 3, G);
}
void gHubRestore(Canvas &c)
{
    drum(c, 1, 3, 14, 16);
    page(c, 19, 13, 12, 16, true);
    arrow(c, 12, 11, 23, 16, 3, G);
}
void gHubArchive(Canvas &c)
{
    page(c, 1, 3, 12, 16, true);
    carton(c, 15, 15, 16, 15);
    arrow(c, 9, 21, 20, 23, 3, B);
}
void gHubRetrieve(Canvas &c)
{
    carton(c, 1, 3, 16, 15);
    page(c, 19, 13, 12, 16, true);
    arrow(c, 12, 13, 23, 17, 3, B);
}
// Start-up: a power symbol.
void gStartup(Canvas &c)
{
    c.ellipse(16, 16, 15, 15, NV);
    c.ellipse(16, 16, 13.5, 13.5, LG);
    c.ring(16, 17, 9, 9, 2.8, G);
    // A strip of the disc's own colour cuts the ring open at the top, and the bar then stands in
    // that gap. Drawn in another order, the strip would wipe out the bar or leave the ring closed.
    c.rect(12.5, 4, 19.5, 12, LG);
    c.rect(14.5, 4, 17.5, 16, G);
}
void gHubBackupX(Canvas &c) { greyed(c, gHubBackup); }
void gHubRestoreX(Canvas &c) { greyed(c, gHubRestore); }
void gHubArchiveX(Canvas &c) { greyed(c, gHubArchive); }
void gHubRetrieveX(Canvas &c) { greyed(c, gHubRetrieve); }
void gStartupX(Canvas &c) { greyed(c, gStartup); }

void gBkArch(Canvas &c)
{
    drum(c, 1, 12, 13, 18);
    carton(c, 17, 14, 14, 16);
    // Both arrows keep the colour they have in the single glyphs: green into the drum, blue into
    // the carton.
    arrow(c, 7.5, 0, 7.5, 12, 3, G);
    arrow(c, 24, 0, 24, 15, 3, B);
}

// The banner: the program name in block letters beside a store.
void gBanner(Canvas &c)
{
    // The coordinates here are pixels, since a picture that is not square gets a design space of
    // its own size. A banner of another size needs all of these numbers changed.
    c.rect(0, 0, 412, 90, NV);
    c.rect(0, 78, 412, 84, B);
    c.rect(0, 84, 412, 86, C);
    drum(c, 22, 12, 48, 60);
    // Each letter advances 6 cells of 8.5, that is 51 pixels, so the three letters end at 254.5,
    // left of the bars at 302, and at y = 71.5, above the stripe at 78.
    c.text(110, 12, "hvk", 8.5, W);
    c.rect(302, 20, 390, 24, LB);
    c.rect(302, 34, 372, 38, LB);
    c.rect(302, 48, 384, 52, LB);
}

void gOptions(Canvas &c)
{
    uint8_t knob[3] = {B, R, G};
    // Knob positions along the three tracks, which lie at y = 7, 16 and 25; index i ties position,
    // track and knob colour together.
    double at[3] = {10, 22, 15};
    for (int i = 0; i < 3; i++) {
        double y = 7 + i * 9;
        c.line(3, y, 29, y, 2, D);
        c.rect(at[i] - 3, y - 3.5, at[i] + 3, y + 3.5, K);
        c.rect(at[i] - 2, y - 2.5, at[i] + 2, y + 2.5, knob[i]);
    }
}

void gFileDel(Canvas &c)
{
    page(c, 4, 2, 20, 27, true);
    cross(c, 22, 22, 7, R);
}

void gInactive(Canvas &c)
{
    c.ellipse(16, 16, 13, 13, D);
    c.ellipse(16, 16, 11, 11, L);
    c.rect(8, 13.5, 24, 18.5, D);
}

void gRestDest(Canvas &c)
{
    folder(c, 2, 10, 28, 20, true);
    // The tip at y = 17 lies below the top of the folder's open leaf (10 + 0.45 × 20 = 19 less 2),
    // so the arrow has to stay in front of the folder.
    arrow(c, 20, 0, 20, 17, 4, G);
}

void gUserView(Canvas &c)
{
    c.ellipse(16, 9, 6.5, 6.5, NV);
    c.ellipse(16, 9, 5, 5, LP);
    c.polygon({{4, 31}, {6, 20}, {11, 17}, {21, 17}, {26, 20}, {28, 31}}, B);
}

void gPolicy(Canvas &c)
{
    c.polygon({{16, 1}, {29, 6}, {27, 20}, {16, 31}, {5, 20}, {3, 6}}, NV);
    c.polygon({{16, 3.5}, {27, 7.5}, {25.5, 19}, {16, 28.5}, {6.5, 19}, {5, 7.5}}, LB);
    // The font holds few characters, and one it lacks leaves a blank; P is there. At 2.2 units a
    // cell the letter covers x 11 to 22 and y 8 to 23.4.
    c.text(11, 8, "P", 2.2, NV);
}

void gInfo(Canvas &c)
{
    c.ellipse(16, 16, 14, 14, NV);
    c.ellipse(16, 16, 12.5, 12.5, B);
    c.ellipse(16, 8.5, 2.3, 2.3, W);
    c.rect(13.8, 13, 18.2, 25, W);
}

void gSearch(Canvas &c) { magnifier(c); }

void gAccessList(Canvas &c)
{
    page(c, 2, 1, 20, 28, true);
    c.ellipse(22, 24, 4.5, 4.5, D);
    c.ellipse(22, 24, 3, 3, Y);
    c.rect(25, 23, 31, 25.5, D);
}

void gConnInfo(Canvas &c)
{
    monitor(c, 1, 2, 12, 12);
    monitor(c, 19, 2, 12, 12);
    c.line(7, 14, 7, 20, 1.5, K);
    c.line(25, 14, 25, 20, 1.5, K);
    c.line(7, 20, 25, 20, 1.5, K);
    c.ellipse(16, 26, 5.5, 5.5, B);
    c.rect(15, 25, 17, 29.5, W);
    c.rect(15, 22.2, 17, 23.7, W);
}

void gPrompt(Canvas &c)
{
    c.ellipse(16, 13, 15, 12, K);
    c.ellipse(16, 13, 13.5, 10.5, W);
    c.polygon({{8, 21}, {6, 31}, {15, 23}}, K);
    // Five cells of 1.6 are 8 units, so starting at x = 12 centres the mark on the bubble's
    // middle, x = 16.
    c.text(12, 5.5, "?", 1.6, B);
}

void gRestartRestore(Canvas &c)
{
    drum(c, 2, 4, 16, 22);
    c.ring(22, 21, 8.5, 8.5, 2.6, G);
    // Clears the lower left of the ring to open it, and with it the part of the drum behind. The
    // arrow head is set on the cut end afterwards; before this line it would be erased too.
    c.rect(13, 19, 22, 31, T);
    c.polygon({{11, 21}, {17.5, 21}, {14.2, 26.5}}, G);
}

void gDescription(Canvas &c)
{
    c.polygon({{2, 16}, {10, 5}, {30, 5}, {30, 27}, {10, 27}}, D);
    c.polygon({{4.5, 16}, {11, 7}, {28, 7}, {28, 25}, {11, 25}}, LY);
    c.ellipse(10, 16, 2, 2, D);
    c.line(15, 12, 25, 12, 1.5, N);
    c.line(15, 16, 25, 16, 1.5, N);
    c.line(15, 20, 22, 20, 1.5, N);
}

void gDrive(Canvas &c)
{
    c.box(1, 9, 31, 24, 1.5, D, L);
    c.line(5, 16.5, 21, 16.5, 2, D);
    c.ellipse(26, 16.5, 2, 2, G);
}

void gFile(Canvas &c) { page(c, 5, 1, 22, 30, true); }

void gMachine(Canvas &c) { monitor(c, 1, 2, 30, 28); }

void gNetwork(Canvas &c)
{
    c.line(16, 7, 6, 25, 2, D);
    c.line(16, 7, 26, 25, 2, D);
    c.line(6, 25, 26, 25, 2, D);
    double nx[3] = {16, 6, 26}, ny[3] = {7, 25, 25};
    uint8_t col[3] = {B, G, G};
    for (int i = 0; i < 3; i++) {
        // The discs follow the connecting lines so that they hide the line ends.
        c.ellipse(nx[i], ny[i], 5.5, 5.5, NV);
        c.ellipse(nx[i], ny[i], 4, 4, col[i]);
    }
}

void gFileExists(Canvas &c)
{
    // The rear page has no text lines because the front page, painted over it, hides most of its
    // area.
    page(c, 1, 1, 18, 24, false);
    page(c, 9, 6, 18, 24, true);
    c.ellipse(25, 24, 6.5, 6.5, R);
    c.rect(24, 19, 26, 25.5, W);
    c.rect(24, 27, 26, 29, W);
}

void gToolInfo(Canvas &c) { gInfo(c); }
void gToolMagnify(Canvas &c) { magnifier(c); }
void gToolSelect(Canvas &c) { checkBox(c, 3); }
void gToolDeselect(Canvas &c)
{
    // An empty box struck by a red bar, where gToolSelect shows the ticked one.
    checkBox(c, 0);
    c.line(8, 16, 24, 16, 4, R);
}

// Activity: a pulse on a screen.
void gActivity(Canvas &c)
{
    c.box(1, 4, 31, 28, 1.5, D, K);
    c.polyline({{3, 17}, {10, 17}, {13, 9}, {17, 24}, {20, 14}, {22, 17}, {29, 17}}, 2.2, LG);
}

void gFolderClosed(Canvas &c) { folder(c, 1, 4, 30, 25, false); }
void gFolderOpen(Canvas &c) { folder(c, 1, 4, 30, 25, true); }

void gLightNeutral(Canvas &c) { trafficLight(c, 0); }
void gLightReceive(Canvas &c) { trafficLight(c, 3); }
void gLightSend(Canvas &c) { trafficLight(c, 2); }

void gPointInTime(Canvas &c) { clockGlyph(c); }

void gArchiveDelete(Canvas &c)
{
    carton(c, 2, 8, 24, 20);
    cross(c, 24, 22, 6.5, R);
}

// Estimate: bars growing to a total.
void gEstimate(Canvas &c)
{
    c.rect(2, 28, 30, 30, K);
    // The bars share the base line y = 28 and are 9, 16 and 24 units high.
    c.box(4, 19, 10, 28, 1, NV, LB);
    c.box(13, 12, 19, 28, 1, NV, B);
    c.box(22, 4, 28, 28, 1, NV, G);
}

void gFilterOn(Canvas &c) { funnel(c, LB); }
void gFilterOff(Canvas &c)
{
    funnel(c, L);
    c.line(3, 29, 29, 3, 3.5, R);
}
}  // namespace

// The generator stores the pictures in exactly this order, under these names, so an entry moved or
// renamed changes the image. A glyph may serve several sizes, as gFile does at 12 and 32: equal
// sides get the 32-unit square, unequal ones a unit per pixel.
const Artwork artworks[] = {
    {"selecta", 12, 12, gSelectA},      {"selectp", 12, 12, gSelectP},
    {"password", 32, 32, gPassword},    {"passold", 32, 32, gPassOld},
    {"selectf", 12, 12, gSelectF},      {"selectn", 12, 12, gSelectN},
    {"bkup", 40, 40, gBackup},          {"bkupp", 40, 40, gBkupP},
    {"bkupx", 40, 40, gBkupX},          {"rest", 40, 40, gRestore},
    {"restp", 40, 40, gRestP},          {"restx", 40, 40, gRestX},
    {"arch", 40, 40, gArchive},         {"archp", 40, 40, gArchP},
    {"archx", 40, 40, gArchX},          {"ret", 40, 40, gRetrieve},
    {"retp", 40, 40, gRetP},            {"retx", 40, 40, gRetX},
    {"start", 40, 40, gStart},          {"startp", 40, 40, gStartP},
    {"qorsplsh", 412, 90, gBanner},     {"option32", 32, 32, gOptions},
    {"filedel", 32, 32, gFileDel},      {"inact12", 12, 12, gInactive},
    {"bkarch", 48, 48, gBkArch},        {"rdest", 32, 32, gRestDest},
    {"uview32", 32, 32, gUserView},     {"plcyinf", 32, 32, gPolicy},
    {"info32", 32, 32, gInfo},          {"search", 32, 32, gSearch},
    {"alist", 32, 32, gAccessList},     {"coninfo", 32, 32, gConnInfo},
    {"prompt", 32, 32, gPrompt},        {"rrest", 32, 32, gRestartRestore},
    {"descrip", 12, 12, gDescription},  {"drive", 12, 12, gDrive},
    {"file", 12, 12, gFile},            {"machine", 12, 12, gMachine},
    {"network", 12, 12, gNetwork},      {"descrp32", 32, 32, gDescription},
    {"drive32", 32, 32, gDrive},        {"file32", 32, 32, gFile},
    {"machin32", 32, 32, gMachine},     {"netwrk32", 32, 32, gNetwork},
    {"fexist", 32, 32, gFileExists},    {"tbinfo", 24, 24, gToolInfo},
    {"tbmagnif", 24, 24, gToolMagnify}, {"tbsel", 24, 24, gToolSelect},
    {"tbdesel", 24, 24, gToolDeselect}, {"tbactiv", 24, 24, gActivity},
    {"tbinact", 24, 24, gInactive},     {"qorfold1", 12, 12, gFolderClosed},
    {"qorfold2", 12, 12, gFolderOpen},  {"qorfld32", 32, 32, gFolderClosed},
    {"archive", 40, 40, gHubArchive},   {"backup", 40, 40, gHubBackup},
    {"retriev", 40, 40, gHubRetrieve},  {"restore", 40, 40, gHubRestore},
    {"startup", 40, 40, gStartup},      {"archivex", 40, 40, gHubArchiveX},
    {"backupx", 40, 40, gHubBackupX},   {"retrievx", 40, 40, gHubRetrieveX},
    {"restorex", 40, 40, gHubRestoreX}, {"startupx", 40, 40, gStartupX},
    {"lightneu", 32, 32, gLightNeutral}, {"lightrcv", 32, 32, gLightReceive},
    {"lightsnd", 32, 32, gLightSend},   {"activ24", 24, 24, gActivity},
    {"point24", 24, 24, gPointInTime},  {"point32", 32, 32, gPointInTime},
    {"option24", 24, 24, gOptions},     {"inact24", 24, 24, gInactive},
    {"rest24", 24, 24, gRestore},       {"arch24", 24, 24, gArchive},
    {"adel24", 24, 24, gArchiveDelete}, {"bkup24", 24, 24, gBackup},
    {"est24", 24, 24, gEstimate},       {"ret24", 24, 24, gRetrieve},
    {"filton24", 24, 24, gFilterOn},    {"fltoff24", 24, 24, gFilterOff},
};
// Other files see the array without its length and need this count for their loops; it follows the
// table by itself.
const int artworkCount = int(sizeof artworks / sizeof artworks[0]);
