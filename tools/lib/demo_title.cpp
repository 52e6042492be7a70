/*
 * Paints the title scene from back to front, so the order of the calls decides what covers what:
 * sky, hills, plain, track, tanks, lettering. One box model serves both tanks and is only turned
 * differently. The lettering is shaded and outlined on its own canvas, which keeps those passes
 * off the scenery, and is stamped on last.
 */
#include "tools/lib/demo_title.h"

Model TankModel(int length) {
    // Tracks span 16 u, the full length; the barrel reaches 3 u beyond, so a 44-pixel tank
    // measures about 52 with its gun.
    const int u = length * kSub / 16;  // sixteenths of the tank's length
    Model model;
    // Tracks, hull, turret and barrel.
    model.AddBox({-7 * u, -8 * u, 0}, {-4 * u, 8 * u, 3 * u}, ramps::kGrey);
    model.AddBox({4 * u, -8 * u, 0}, {7 * u, 8 * u, 3 * u}, ramps::kGrey);
    model.AddBox({-5 * u, -7 * u, u}, {5 * u, 7 * u, 4 * u}, ramps::kSide);
    model.AddBox({-3 * u, -3 * u, 4 * u}, {3 * u, 3 * u, 6 * u}, ramps::kSide);
    // Multiplying before halving keeps the half steps: 4.5 u to 5.5 u, midway up the turret.
    model.AddBox({-u / 2, 3 * u, 9 * u / 2}, {u / 2, 11 * u, 11 * u / 2}, ramps::kSteel);
    return model;
}

Canvas TitlePicture(const DemoContext& context) {
    Canvas picture(320, 200);
    picture.VerticalGradient(0, 0, 320, 120, ramps::kBlue, 255, 0);
    // Overlaps the blue from row 104 and ends at 124, where the plain starts.
    picture.VerticalGradient(0, 104, 320, 20, ramps::kWarm, 200, 40);
    // Hills on the horizon, then the plain.
    const std::vector<SubPoint> hills = {
        {0, 118 * kSub},          {40 * kSub, 96 * kSub},   {90 * kSub, 110 * kSub},
        {150 * kSub, 92 * kSub},  {210 * kSub, 108 * kSub}, {270 * kSub, 90 * kSub},
        {320 * kSub, 104 * kSub}, {320 * kSub, 124 * kSub}, {0, 124 * kSub}};
    picture.FillPolygon(hills, [](int x, int y) {
        return DitherRamp(ramps::kRock, 150 + (y - 90) * 3 + (x % 7 == 0 ? 10 : 0), x, y);
    });
    picture.VerticalGradient(0, 124, 320, 76, ramps::kSand, 80, 230);
    // A track across the plain toward the horizon.
    const std::vector<SubPoint> track = {{150 * kSub, 124 * kSub},
                                         {170 * kSub, 124 * kSub},
                                         {250 * kSub, 200 * kSub},
                                         {70 * kSub, 200 * kSub}};
    picture.FillPolygon(track, [](int x, int y) { return DitherRamp(ramps::kBrown, 120 + (y - 124), x, y); });

    const Model tank = TankModel(44);
    const uint8_t shadow = ramps::kBrown.Entry(12);
    // Facings count counter-clockwise from north, so 4 of 32 is north-west and 28 north-east.
    DrawModel(picture, tank, {4, 32, 46, 160, true, shadow});
    DrawModel(picture, tank, {28, 32, 276, 150, true, shadow});

    const char* title = "KORVALD";
    const int scale = 3;
    const int width = LettersWidth(context.largeLetters, title, scale);
    // Two spare pixels on each side leave room for the two outlines.
    Canvas letters(width + 4, context.largeLetters.rows * scale + 4);
    DrawLetters(letters, context.largeLetters, title, 2, 2, 176, scale);
    // Shade the letters from bright at the top to dark at the bottom, then outline them.
    for (int y = 0; y < letters.Height(); ++y)
        for (int x = 0; x < letters.Width(); ++x)
            if (letters.At(x, y))
                letters.Set(x, y, DitherRamp(ramps::kSide, y * 255 / letters.Height(), x, y));
    // Outlining must follow the shading, which recolours every nonzero pixel.
    letters.Outline(colours::kBlack);
    letters.Outline(183);
    picture.Stamp(letters, (320 - letters.Width()) / 2, 148);
    return picture;
}
