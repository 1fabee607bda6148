/*
 * Pixel and layout tests of AppButton. Each test shows buttons in a WidgetHarness, grabs the
 * window image and compares sampled pixels with colours computed from theme roles. expectedLook
 * gives each tone and state's fill, border and title colours. over and seen turn those into
 * on-screen colours by compositing through the button's layer opacity onto the window colour.
 * titleInk picks the title pixel to compare. Other tests check size hints, shared-row widths and
 * the title layout's text and scale as width shrinks.
 */
#include "kit/controls/AppButton.h"

#include "WidgetHarness.h"

#include <QFontMetricsF>
#include <QHBoxLayout>

#include <cmath>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Hovered is produced by hovering, pressed by pressing, and disabled by disabling and then
// hovering.
enum class State { normal, hovered, pressed, disabled };

// Labels each failure's context; the final return is reached only for a value outside the four
// states.
const char *nameOf(State state)
{
    switch (state) {
    case State::normal:
        return "normal";
    case State::hovered:
        return "hovered";
    case State::pressed:
        return "pressed";
    case State::disabled:
        return "disabled";
    }
    return "";
}

struct Expected {
    QColor fill;
    QColor border;
    QColor text;
};

// The colours of each tone and state, from the button's colour tables.
Expected expectedLook(AppButtonTone tone, State state, const Theme &theme)
{
    // neutral(light, darkOpacity) is black at the first opacity in light appearance and white at
    // the second in dark; for example, a normal secondary border is black at 0.12 or white at 0.2.
    const bool dark = theme.appearance() == Appearance::dark;
    const QColor accent = theme.color(ColorRole::accentFill);
    const auto white = [&](qreal o) { return Theme::withOpacity(Qt::white, o); };
    const auto neutral = [&](qreal light, qreal darkOpacity) {
        return dark ? white(darkOpacity) : Theme::withOpacity(Qt::black, light);
    };
    switch (tone) {
    case AppButtonTone::secondary:
        switch (state) {
        case State::normal:
            return { theme.color(ColorRole::controlBackground), neutral(0.12, 0.2), theme.color(ColorRole::primary) };
        case State::hovered:
            return { theme.color(ColorRole::hoverFill), neutral(0.18, 0.3), theme.color(ColorRole::primary) };
        case State::pressed:
            return { theme.color(ColorRole::accentFill, dark ? 0.22 : 0.14), neutral(0.18, 0.3), theme.color(ColorRole::primary) };
        case State::disabled:
            // Secondary and destructive buttons share the same disabled colours.
            return { theme.color(ColorRole::controlBackground), theme.color(ColorRole::separator, 0.24),
                     theme.color(ColorRole::secondary) };
        }
        break;
    case AppButtonTone::primary:
        switch (state) {
        case State::normal:
            return { accent, white(0.24), white(1) };
        case State::hovered:
            // A hovered primary fill moves the accent 12% toward white in dark and 10% toward
            // black in light.
            return { dark ? Theme::mix(accent, Qt::white, 0.12) : Theme::mix(accent, Qt::black, 0.1), white(0.36), white(1) };
        case State::pressed:
            return { theme.color(ColorRole::accentFill, dark ? 0.82 : 0.78), white(0.16), white(0.92) };
        case State::disabled:
            return { theme.color(ColorRole::accentFill, 0.42), white(0.16), white(0.82) };
        }
        break;
    case AppButtonTone::destructive:
        switch (state) {
        case State::normal:
            return { theme.color(ColorRole::controlBackground), theme.color(ColorRole::danger, 0.28), theme.color(ColorRole::danger) };
        case State::hovered:
            return { theme.color(ColorRole::danger, dark ? 0.16 : 0.09), theme.color(ColorRole::danger, 0.44), theme.color(ColorRole::danger) };
        case State::pressed:
            return { theme.color(ColorRole::danger, dark ? 0.22 : 0.14), theme.color(ColorRole::danger, 0.44), theme.color(ColorRole::danger) };
        case State::disabled:
            return { theme.color(ColorRole::controlBackground), theme.color(ColorRole::separator, 0.24),
                     theme.color(ColorRole::secondary) };
        }
        break;
    }
    // Reached only for a tone outside the three; gives default, invalid colours.
    return {};
}

// The painted pixel farthest from the fill inside the title: a glyph's stem.
QColor titleInk(const QImage &image, const QRect &area, const QColor &fill)
{
    // Sum of absolute RGB differences, ignoring alpha; for example (10,20,30) against black gives
    // 60.
    const auto distance = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    // Starting at the fill means an area no different from it returns the fill; the strict
    // comparison keeps the first of equally distant pixels in row-major scan order.
    QColor ink = fill;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (distance(image.pixelColor(x, y), fill) > distance(ink, fill))
                ink = image.pixelColor(x, y);
        }
    }
    return ink;
}

// Source-over of two colours that may both be translucent.
QColor over(const QColor &top, const QColor &bottom)
{
    // Combined alpha: a top of alpha 0.5 over a bottom of alpha 0.5 gives 0.75.
    const qreal a = top.alphaF() + bottom.alphaF() * (1 - top.alphaF());
    // Both colours fully transparent: returning early avoids dividing by zero.
    if (a <= 0)
        return Qt::transparent;
    // Each channel is weighted by its colour's contribution and divided by the combined alpha to
    // give a straight colour; red 1 at 0.5 over red 0 at 0.5 gives 0.5 / 0.75 ≈ 0.667.
    const auto channel = [&](qreal t, qreal b) { return (t * top.alphaF() + b * bottom.alphaF() * (1 - top.alphaF())) / a; };
    return QColor::fromRgbF(float(channel(top.redF(), bottom.redF())), float(channel(top.greenF(), bottom.greenF())),
                            float(channel(top.blueF(), bottom.blueF())), float(a));
}

// What `color` drawn over `under` in the button's layer looks like once the layer is shown at
// `opacity` over the window.
QColor seen(const QColor &color, const QColor &under, qreal opacity, const QColor &window)
{
    return Theme::composite(Theme::withOpacity(over(color, under), opacity), window);
}

} // namespace

// 2 appearances × 3 tones × 4 states gives 24 cases, each in its own harness.
TEST(AppButton, EachToneAndStatePaintsItsFillBorderAndTitle)
{
    for (const Appearance appearance : { Appearance::light, Appearance::dark }) {
        for (const AppButtonTone tone : { AppButtonTone::secondary, AppButtonTone::primary, AppButtonTone::destructive }) {
            for (const State state : { State::normal, State::hovered, State::pressed, State::disabled }) {
                WidgetHarness harness(appearance);
                auto *button = harness.show(new AppButton(QStringLiteral("Hill Mill"), std::nullopt, tone));
                button->setFixedWidth(120);
                const Theme theme = Theme::of(button);
                const QColor window = theme.color(ColorRole::window);
                const Expected look = expectedLook(tone, state, theme);
                // The disabled layer opacity the expected colours are faded by.
                const qreal opacity = state == State::disabled ? 0.62 : 1.0;

                // Disabling before hovering means the hover is ignored, as the hover test below
                // shows, so the disabled colours apply.
                if (state == State::disabled)
                    button->setEnabled(false);
                if (state == State::hovered || state == State::disabled)
                    harness.hover(button);
                if (state == State::pressed)
                    harness.press(button);
                const QImage image = harness.grab();
                const QPoint origin = button->mapTo(harness.window(), QPoint(0, 0));
                const auto at = [&](int x, int y) { return image.pixelColor(origin + QPoint(x, y)); };
                // The fill is drawn over nothing inside the layer, then faded and composited onto
                // the window.
                const QColor shownFill = seen(look.fill, Qt::transparent, opacity, window);
                const std::string context = std::string(appearance == Appearance::dark ? "dark " : "light ")
                    + std::to_string(int(tone)) + " " + nameOf(state);

                // (6, 16) sits inside the 32-pixel-high button at mid-height, clear of the border
                // and the title.
                EXPECT_TRUE(colorNear(at(6, 16), shownFill)) << context;
                // The border is drawn inside the outline, over the fill; a pressed button has shrunk
                // off its outermost pixels.
                if (state != State::pressed)
                    EXPECT_TRUE(colorNear(at(0, 16), seen(look.border, look.fill, opacity, window))) << context;
                // Searches a 60×16 area from (30, 8) on the 120-pixel button for the title's
                // strongest pixel; the tolerance of 12 allows for antialiased glyph edges.
                const QColor ink = titleInk(image, QRect(origin + QPoint(30, 8), QSize(60, 16)), shownFill);
                EXPECT_TRUE(colorNear(ink, seen(look.text, look.fill, opacity, window), 12)) << context;
                EXPECT_EQ(button->height(), 32) << context;
                harness.release(button);
            }
        }
    }
}

// The shadow is read one pixel below the button's bottom edge at its centre: a casting case must
// be more than 2 lightness darker than the window, other cases within 1 of it.
TEST(AppButton, OnlyAnEnabledUnpressedPrimaryButtonInLightCastsAShadow)
{
    struct Case {
        const char *name;
        Appearance appearance;
        AppButtonTone tone;
        bool enabled;
        bool pressed;
        bool casts;
    };
    const Case cases[] = {
        { "primary", Appearance::light, AppButtonTone::primary, true, false, true },
        { "pressed primary", Appearance::light, AppButtonTone::primary, true, true, false },
        { "disabled primary", Appearance::light, AppButtonTone::primary, false, false, false },
        { "primary in dark", Appearance::dark, AppButtonTone::primary, true, false, false },
        { "secondary", Appearance::light, AppButtonTone::secondary, true, false, false },
        { "destructive", Appearance::light, AppButtonTone::destructive, true, false, false },
    };
    for (const auto &c : cases) {
        WidgetHarness harness(c.appearance);
        auto *button = harness.show(new AppButton(QStringLiteral("Save"), std::nullopt, c.tone));
        button->setEnabled(c.enabled);
        if (c.pressed)
            harness.press(button);
        const QColor window = Theme::of(button).color(ColorRole::window);
        const QColor below = harness.pixel(button, QPoint(button->width() / 2, button->height()));
        if (c.casts)
            EXPECT_LT(below.lightness(), window.lightness() - 2) << c.name;
        else
            EXPECT_TRUE(colorNear(below, window, 1)) << c.name;
        harness.release(button);
    }
}

TEST(AppButton, DisabledIgnoresThePointerButKeepsAHoverItHadUntilThePointerLeaves)
{
    WidgetHarness harness;
    auto *entered = harness.show(new AppButton(QStringLiteral("Entered")));
    auto *disabled = harness.show(new AppButton(QStringLiteral("Disabled")));
    disabled->setEnabled(false);
    const Theme theme = Theme::of(entered);
    const QColor window = theme.color(ColorRole::window);

    // A button disabled before the pointer arrives never takes hover.
    harness.hover(disabled);
    EXPECT_FALSE(disabled->isHovered());

    // A hover gained while enabled survives disabling and pointer moves within the button, and it
    // paints the hover fill at the disabled opacity.
    harness.hover(entered);
    entered->setEnabled(false);
    harness.hover(entered, QPoint(8, 8));
    EXPECT_TRUE(entered->isHovered());
    EXPECT_TRUE(colorNear(harness.pixel(entered, { 6, 16 }), seen(theme.color(ColorRole::hoverFill), Qt::transparent, 0.62, window)));
    // Only leaving drops the hover, and the fill returns to the control background.
    harness.leave();
    EXPECT_FALSE(entered->isHovered());
    EXPECT_TRUE(colorNear(harness.pixel(entered, { 6, 16 }),
                          seen(theme.color(ColorRole::controlBackground), Qt::transparent, 0.62, window)));
}

TEST(AppButton, HugsItsLabelOrSharesTheRowAndLeavesNoSlotWithoutASymbol)
{
    WidgetHarness harness;
    auto *plain = new AppButton(QStringLiteral("Cancel"));
    auto *withSymbol = new AppButton(QStringLiteral("Cancel"), QStringLiteral("trash"));
    // The size hint is 28 pixels of padding plus the rounded-up title advance; a symbol adds a
    // 16-pixel slot and an 8-pixel gap.
    EXPECT_EQ(plain->sizeHint().width(),
              28 + int(std::ceil(QFontMetricsF(plain->font()).horizontalAdvance(QStringLiteral("Cancel")))));
    EXPECT_EQ(withSymbol->sizeHint().width(), plain->sizeHint().width() + 16 + 8);
    harness.show(plain);
    harness.show(withSymbol);
    (void)harness.grab();
    EXPECT_EQ(plain->width(), plain->sizeHint().width());
    EXPECT_EQ(plain->height(), 32);

    // The title starts right after the padding: no empty symbol slot before it.
    const QImage image = harness.grab();
    const QPoint origin = plain->mapTo(harness.window(), QPoint(0, 0));
    const QColor fill = image.pixelColor(origin + QPoint(6, 16));
    int firstInk = -1;
    // Scans columns from x = 2, past the border, over rows 8 to 23 for the first pixel differing
    // from the fill by more than 24; ink at 14 to 16 means the title follows the left padding
    // directly.
    for (int x = 2; x < plain->width() && firstInk < 0; ++x) {
        for (int y = 8; y < 24; ++y) {
            if (!colorNear(image.pixelColor(origin + QPoint(x, y)), fill, 24)) {
                firstInk = x;
                break;
            }
        }
    }
    EXPECT_GE(firstInk, 14);
    EXPECT_LE(firstInk, 16);

    // Both buttons are built with the last constructor argument set to true and given stretch 1;
    // at 500 wide they split the 490 left after the spacing, 245 each.
    auto *row = new QWidget;
    row->setFixedWidth(500);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *copy = new AppButton(QStringLiteral("Copy"), std::nullopt, AppButtonTone::secondary, true);
    auto *remove = new AppButton(QStringLiteral("Remove from known_hosts"), QStringLiteral("trash"),
                                 AppButtonTone::destructive, true);
    layout->addWidget(copy, 1);
    layout->addWidget(remove, 1);
    harness.show(row);
    (void)harness.grab();
    EXPECT_EQ(copy->width(), remove->width());
    EXPECT_EQ(copy->width() + remove->width() + 10, 500);

    // Where an equal share would cut the long title, the layout gives it what it needs first.
    row->setFixedWidth(360);
    (void)harness.grab();
    EXPECT_EQ(remove->titleLayout().text, remove->title());
    EXPECT_EQ(copy->width() + remove->width() + 10, 360);
}

TEST(AppButton, ALongTitleShrinksToNinetyPercentBeforeItIsCut)
{
    WidgetHarness harness;
    const QString title = QStringLiteral("Deploy Public Key (ssh-copy-id)");
    auto *button = harness.show(new AppButton(title, QStringLiteral("paperplane")));
    const int full = button->sizeHint().width();
    // The title's share of the hint: the full width less 28 of padding and 24 for the symbol slot
    // and gap.
    const int titleWidth = full - 28 - 24;

    button->setFixedWidth(full);
    EXPECT_EQ(button->titleLayout().text, title);
    EXPECT_DOUBLE_EQ(button->titleLayout().scale, 1.0);

    // Losing a twentieth of the title width fits by scaling the title to between 0.9 and 1.0, with
    // no elision.
    button->setFixedWidth(full - titleWidth / 20);
    EXPECT_EQ(button->titleLayout().text, title);
    EXPECT_LT(button->titleLayout().scale, 1.0);
    EXPECT_GE(button->titleLayout().scale, 0.9);

    // Losing a third needs more than 10%, so the scale stops at 0.9 and the text is elided with
    // "…".
    button->setFixedWidth(full - titleWidth / 3);
    EXPECT_DOUBLE_EQ(button->titleLayout().scale, 0.9);
    EXPECT_TRUE(button->titleLayout().text.endsWith(QStringLiteral("…")));
    EXPECT_EQ(button->height(), 32);
}

// At its size hint, each of these titles must fit whole and unscaled.
TEST(AppButton, AtItsSizeHintEveryTitleShowsWholeAtFullSize)
{
    WidgetHarness harness;
    for (const QString &title : { QStringLiteral("Connect in Terminal"), QStringLiteral("Copy SSH Command"),
                                  QStringLiteral("Edit Entry"), QStringLiteral("Delete Entry"),
                                  QStringLiteral("Add Host Entry"), QStringLiteral("Copy Public Key") }) {
        auto *button = harness.show(new AppButton(title, QStringLiteral("doc.on.doc")));
        button->setFixedWidth(button->sizeHint().width());
        EXPECT_EQ(button->titleLayout().text, title);
        EXPECT_DOUBLE_EQ(button->titleLayout().scale, 1.0) << title.toStdString();
    }
}

// The ampersand stays literal in the layout and the accessible name, and one click gives exactly
// one clicked signal.
TEST(AppButton, AnAmpersandInTheTitleIsTextNotAShortcut)
{
    WidgetHarness harness;
    auto *button = harness.show(new AppButton(QStringLiteral("Add to Agent & Keyring")));
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    EXPECT_EQ(button->titleLayout().text, QStringLiteral("Add to Agent & Keyring"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Add to Agent & Keyring"));
    harness.click(button);
    EXPECT_EQ(clicks, 1);
}
