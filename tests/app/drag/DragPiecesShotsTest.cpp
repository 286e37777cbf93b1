// The drag pieces over the map view, as a drag level shows them, on 4:3 and wide screens at both
// texture scales, in English and Chinese: a tray of a flag, a monument and a city name, their marks on
// the map, the monument mid-drag with its label; then the three laid on their marks with the validate
// button. Screenshots go to $MUNDORA_SHOTS_DIR (default: the test temp directory, "drag-shots").
#include "DragFixture.h"

#include "app/display/ButtonTitle.h"
#include "app/game/display/Hint.h"
#include "app/game/display/HintLabel.h"
#include "app/game/display/HintsContainer.h"
#include "app/game/display/Map.h"
#include "app/game/display/SnapPoint.h"

#include "framework/display/Half.h"
#include "framework/events/DragEvent.h"
#include "framework/events/DragHandler.h"

#include "engine/display/Image.h"
#include "engine/text/TextField.h"

#include <cstdlib>
#include <filesystem>
#include <limits>

using app::Hint;
using app::SnapPoint;
using framework::DragEvent;

namespace {

struct ShotCase {
    int width, height;
    const char* lang;
};

std::filesystem::path shotsDir() {
    const char* env = std::getenv("MUNDORA_SHOTS_DIR");
    std::filesystem::path dir = env && *env ? env : std::filesystem::path(::testing::TempDir()) / "drag-shots";
    std::filesystem::create_directories(dir);
    return dir;
}

class DragPiecesShotsTest : public DragFixture, public ::testing::WithParamInterface<ShotCase> {
protected:
    struct Element {
        std::string name, type;
    };
    const std::vector<Element> elements = {{"italy", "FL"}, {"eiffel_tower", "MN"}, {"madrid", "CITY"}};

    std::shared_ptr<app::Map> map;
    std::shared_ptr<app::HintsContainer> tray;
    std::vector<std::shared_ptr<Hint>> hints;
    std::vector<std::shared_ptr<SnapPoint>> snaps;

    void build() {
        loadPictures({{"italy", "FL"}, {"eiffel_tower", "MN"}});
        auto* screen = dynamic_cast<engine::DisplayObjectContainer*>(nav().activeScreen());
        map = std::make_shared<app::Map>();
        screen->addChildAt(map, 0);
        host->advanceFrame();
        map->zoomToRegion("europe");
        host->advanceTime(3);

        for (const auto& e : elements) {
            auto snap = std::make_shared<SnapPoint>(e.name);
            const engine::Point ll = longLat(e.name);
            snap->placeAtPoint(map->getPlanar(ll.x, ll.y));
            layer->addChild(snap);
            snaps.push_back(snap);
        }
        tray = std::make_shared<app::HintsContainer>(3);
        tray->setPosition(static_cast<float>(framework::half(stageWidth())), stageHeight());
        layer->addChild(tray);
        for (const auto& e : elements) {
            auto hint = std::make_shared<Hint>(e.name, e.type);
            hint->fitSize(Hint::HINT_MAX_SIZE);
            tray->addHint(hint);
            hint->setDraggable(true);
            for (const auto& s : snaps) hint->dragHandler()->addTarget(s);
            layer->addChild(hint);
            followDrags(*hint);
            hints.push_back(hint);
        }
        tray->placeHints();
        tray->showContainer();
        host->advanceTime(0.6);
    }

    // What the drag level does while a hint moves: the label over it, the nearest mark lit.
    void followDrags(Hint& hint) {
        const auto label = [this, h = &hint](engine::Event&) {
            h->showLabel();
            if (h->hasLabel()) layer->addChild(h->label());
        };
        hint.addEventListener(DragEvent::DRAG_START, label, layer->lifetime());
        hint.addEventListener(DragEvent::DRAG_MOVED, label, layer->lifetime());
        const auto light = [this, h = &hint](engine::Event&) {
            for (auto& s : snaps) s->setState(SnapPoint::STATE_IDLE);
            float best = std::numeric_limits<float>::max();
            std::shared_ptr<SnapPoint> nearest;
            for (const auto& t : h->dragHandler()->collidingTargets()) {
                auto s = std::dynamic_pointer_cast<SnapPoint>(t);
                const engine::Point d = s->position() - engine::Point{h->x(), h->y()};
                if (d.x * d.x + d.y * d.y < best) {
                    best = d.x * d.x + d.y * d.y;
                    nearest = s;
                }
            }
            if (nearest) nearest->setState(SnapPoint::STATE_HOVERED);
        };
        hint.addEventListener(DragEvent::DRAG_ENTER, light, layer->lifetime());
        hint.addEventListener(DragEvent::DRAG_EXIT, light, layer->lifetime());
    }

    // Lays a hint on its mark as the drag level glues it.
    void glue(Hint& hint, const SnapPoint& snap) {
        hint.setState(Hint::STATE_DROPPED);
        const float h = hint.image() ? hint.image()->getBounds(layer.get()).height
                                     : hint.tf()->getBounds(layer.get()).height;
        hint.placeAt(snap.x(), snap.y() + static_cast<float>(framework::half(h)));
        tray->removeHint(&hint);
        hint.flatten();
    }

    std::string shot(const std::string& what) {
        const ShotCase& c = GetParam();
        const auto path = shotsDir() / ("drag_" + what + "_" + std::to_string(c.width) + "x" +
                                        std::to_string(c.height) + "_" + c.lang + ".png");
        EXPECT_TRUE(host->screenshot(path.string())) << path;
        return path.string();
    }
};

TEST_P(DragPiecesShotsTest, TrayMarksAndADragInProgressFitTheScreen) {
    const ShotCase& c = GetParam();
    enterGameScreen(c.width, c.height, c.lang);
    build();
    const engine::Rectangle stage{0, 0, stageWidth(), stageHeight()};
    const engine::Rectangle trayBox = tray->getBounds(nullptr);

    // In the tray: side by side, never overlapping, each picture inside the tray.
    for (std::size_t i = 0; i < hints.size(); ++i) {
        SCOPED_TRACE(hints[i]->name());
        const engine::Rectangle shown = hints[i]->image() ? hints[i]->image()->getBounds(nullptr)
                                                          : hints[i]->tf()->getBounds(nullptr);
        EXPECT_GE(shown.left(), trayBox.left());
        EXPECT_LE(shown.right(), trayBox.right());
        EXPECT_GE(shown.top(), trayBox.top());
        EXPECT_LE(shown.bottom(), trayBox.bottom());
        for (std::size_t j = i + 1; j < hints.size(); ++j)
            EXPECT_FALSE(hints[i]->getBounds(nullptr).intersects(hints[j]->getBounds(nullptr)))
                << "overlaps " << hints[j]->name();
    }
    // Every mark on the screen, above the tray.
    for (const auto& s : snaps) {
        EXPECT_TRUE(stage.contains(s->position())) << s->name();
        EXPECT_LT(s->getBounds(nullptr).bottom(), trayBox.top()) << s->name();
    }
    if (std::string(c.lang) == "zh") {
        EXPECT_NE(hints[2]->tf()->filter(), nullptr) << "the city's name has the native shadow";
    }
    shot("tray");

    // The monument dragged near its mark: the mark lights up, the label stands over the picture.
    Hint& monument = *hints[1];
    const SnapPoint& mark = *snaps[1];
    const engine::Point from = centreOf(monument);
    // The hint's origin (the bottom of its picture) a little right of and below the mark.
    const engine::Point to = from + (mark.position() + engine::Point{25, 20} - engine::Point{monument.x(), monument.y()});
    down(0, from);
    for (int i = 1; i <= 10; ++i) move(0, from + (to - from) * (i / 10.0f));
    ASSERT_TRUE(monument.dragHandler()->isDragged());
    EXPECT_EQ(monument.state(), Hint::STATE_DRAGGED);
    EXPECT_EQ(mark.state(), SnapPoint::STATE_HOVERED);
    ASSERT_TRUE(monument.hasLabel());
    const auto& label = monument.label();
    EXPECT_TRUE(label->visible());
    EXPECT_EQ(label->tf()->text(), std::string(c.lang) == "zh" ? "埃菲尔铁塔" : "Eiffel Tower");
    EXPECT_LT(label->getBounds(nullptr).bottom(), monument.image()->getBounds(nullptr).top());
    EXPECT_GE(label->tf()->getBounds(nullptr).top(), 0) << "the label is on the screen";
    shot("dragging");

    // Dropped: each hint on its own mark, the validate button in place of the tray.
    up(0, to);
    EXPECT_EQ(monument.dragHandler()->originalPosition(), (engine::Point{monument.x(), monument.y()}));
    for (std::size_t i = 0; i < hints.size(); ++i) glue(*hints[i], *snaps[i]);
    for (auto& s : snaps) s->setState(SnapPoint::STATE_IDLE);
    label->setVisible(false);
    tray->showValidateButton();
    host->advanceTime(0.6);
    for (std::size_t i = 0; i < hints.size(); ++i) {
        SCOPED_TRACE(hints[i]->name());
        if (hints[i]->showsText()) continue;
        EXPECT_NEAR(hints[i]->height(), Hint::HINT_MAX_SIZE_ON_MAP, 0.01);
        // The picture stands centred on its mark.
        EXPECT_NEAR(centreOf(*hints[i]->image()).y, snaps[i]->y(), 1);
    }
    const engine::Rectangle button = tray->validateButton()->getBounds(nullptr);
    EXPECT_TRUE(stage.contains({button.left(), button.top()}));
    EXPECT_TRUE(stage.contains({button.right(), button.bottom()}));
    shot("placed");
}

INSTANTIATE_TEST_SUITE_P(Screens, DragPiecesShotsTest,
                         ::testing::Values(ShotCase{1024, 768, "en"}, ShotCase{1024, 768, "zh"},
                                           ShotCase{1136, 640, "en"}, ShotCase{1136, 640, "zh"},
                                           ShotCase{480, 320, "en"}, ShotCase{480, 320, "zh"}),
                         [](const ::testing::TestParamInfo<ShotCase>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) +
                                    "_" + info.param.lang;
                         });

}  // namespace
