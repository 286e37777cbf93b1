/*
 * Lays out a level's popup around its own centre, from the background up to the Play button, using
 * a record and score read once in the constructor. Parts whose data or picture is lacking are left
 * out, and the body text falls back to defaults. The title and body start transparent, so the
 * owner has to call fadeIn for them to appear. The buttons do no work of their own: their triggers
 * become CLOSE_POPUP and CLICK_PLAY events for a listener to act on.
 */
#include "app/screens/screen_worldmap/ScreenWorldMapPopupLevel.h"

#include "app/game/GameFlow.h"
#include "app/display/UiTexture.h"
#include "app/display/WorldMapPopupStars.h"
#include "app/game/IGameAssets.h"
#include "app/game/LevelManager.h"
#include "app/screens/screen_worldmap/ScreenWorldMapPlayButton.h"
#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "framework/display/GameClock.h"
#include "framework/display/Half.h"
#include "framework/display/KelvoButton.h"
#include "framework/utils/FormatTime.h"
#include "framework/utils/T.h"

#include "engine/animation/AnimationClock.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/display/Image.h"
#include "engine/render/Texture.h"
#include "engine/text/TextField.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include "app/game/GameContext.h"

namespace app {

namespace {

// The origin is the centre of the background and y grows downwards, so negative values lie above
// or to the left. The BADGE_ and CLOSE_ values are instead distances from the background's edges.
constexpr float STARS_Y = -230;
constexpr float PICTURE_X = -200;
constexpr float PICTURE_Y = -5;
constexpr float BADGE_RIGHT = 22;
constexpr float SAVANNA_BADGE_RIGHT = 24;
constexpr float BADGE_BOTTOM = 18;
constexpr float TEXT_X = 100;
constexpr float TITLE_TOP = -210;
constexpr float TITLE_HEIGHT = 200;
constexpr float BODY_TOP = -130;
constexpr float BODY_HEIGHT = 300;
constexpr float CLOSE_RIGHT = 25;
constexpr float CLOSE_TOP = 10;
constexpr float PLAY_Y = 210;

// Lowercasing lets "Drag" and "drag" in a record lead to the same picture name and the same
// wording.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trans(const std::string& key) {
    return framework::T::instance().trans(key);
}

// Missing fields and fields of another type both come back as an empty string, so callers need a
// single test.
std::string stringField(const nlohmann::json& record, const char* key) {
    if (!record.is_object()) return {};
    auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// What the popup reads of the campaign: the level's record and its stored stars.
struct LevelFacts {
    // Starts as an empty object, so a level without data still gets a popup, with no picture or
    // badge and a count of 0.
    nlohmann::json record = nlohmann::json::object();
    int stars = 0;
};
LevelFacts levelFacts(int index) {
    LevelFacts facts;
    auto& levels = LevelManager::instance();
    if (auto data = levels.getLevelData(index)) facts.record = std::move(*data);
    // A negative score counts as no stars.
    facts.stars = std::max(0, levels.getLevelScore(index));
    return facts;
}

// A picture of the world-map atlas, or null (logged) when the store lacks it.
std::shared_ptr<engine::Image> optionalPicture(const std::string& name) {
    std::shared_ptr<engine::Texture> texture;
    if (const auto& assets = GameContext::assets()) texture = assets->getTexture(name);
    if (!texture) {
        engine::Log::warning("World map popup: no picture " + name);
        return nullptr;
    }
    return std::make_shared<engine::Image>(texture);
}

void centrePivot(engine::DisplayObject& object, float width, float height) {
    object.setPivotX(static_cast<float>(framework::half(width)));
    object.setPivotY(static_cast<float>(framework::half(height)));
}

}  // namespace

// A record with one region named "AFRICA", 10 questions and a duration of 90000 gives the
// translated region, a blank line, "10" with the word for questions, and a last line with the
// time.
std::string ScreenWorldMapPopupLevel::bodyText(const nlohmann::json& record) {
    // Where: one region by its name; several by their common name, else the whole world.
    std::string where = trans("WORLD");
    // The order of these tests matters: operator[] on a const json is undefined for a missing key,
    // and regions[0] below needs a non-empty array.
    if (record.is_object() && record.contains("regions") && record["regions"].is_array() &&
        !record["regions"].empty()) {
        const auto& regions = record["regions"];
        const std::string first = stringField(regions[0], "name");
        // A first region without a name makes this false from the start, so the text stays on the
        // whole world. Names A, A, B end the same way, while A, A gives A.
        bool same = !first.empty();
        for (const auto& region : regions) same = same && stringField(region, "name") == first;
        if (same) where = trans(first);
    }
    // Stays 0 when the field is missing or is not stored as an integer; 10.0 would not be
    // accepted.
    int count = 0;
    if (record.is_object() && record.contains("nbQuestions") && record["nbQuestions"].is_number_integer())
        count = record["nbQuestions"].get<int>();
    // Only the "drag" gameplay counts in rounds; all others count in questions.
    const bool drag = lower(stringField(record, "gameplay")) == "drag";
    std::string text =
        where + "\n\n" + std::to_string(count) + " " + trans(drag ? "POPUP_ROUNDS" : "POPUP_QUESTIONS");
    if (record.is_object() && record.contains("duration") && record["duration"].is_number())
        text += "\n " + framework::formatTime(record["duration"].get<double>() * 0.001);
    return text;
}

ScreenWorldMapPopupLevel::ScreenWorldMapPopupLevel(int levelIndex) : _levelIndex(levelIndex) {
    setName("worldMapPopup");
    const LevelFacts facts = levelFacts(levelIndex);

    _background = std::make_shared<engine::Image>(uiTexture(BACKGROUND));
    // The background's size is the frame of reference for the badge, the texts and the close
    // button below.
    const float W = _background->quadWidth(), H = _background->quadHeight();
    centrePivot(*_background, W, H);
    addChild(_background);

    _stars = std::make_shared<WorldMapPopupStars>(facts.stars);
    _stars->setName("popupStars");
    _stars->setPosition(0, STARS_Y);
    addChild(_stars);

    const std::string gameplay = lower(stringField(facts.record, "gameplay"));
    // _picture stays null when the record names no gameplay or the texture is not found, and the
    // popup then goes without it.
    if (!gameplay.empty()) _picture = optionalPicture("worldmap_" + gameplay);
    if (_picture) {
        _picture->setName("popupGameplay");
        centrePivot(*_picture, _picture->quadWidth(), _picture->quadHeight());
        _picture->setPosition(PICTURE_X, PICTURE_Y);
        addChild(_picture);
    }

    const std::string minigame = lower(stringField(facts.record, "minigame"));
    if (!minigame.empty()) _badge = optionalPicture("worldmap_minigame_" + minigame);
    if (_badge) {
        _badge->setName("popupMinigame");
        const float right = minigame == "savanna" ? SAVANNA_BADGE_RIGHT : BADGE_RIGHT;
        // The badge's pivot is not centred, so its own size is subtracted to keep the gap at the
        // bottom right. With a background of 800 x 500 and a badge of 100 x 80, it lands at (278,
        // 152).
        _badge->setPosition(W / 2 - right - _badge->quadWidth(), H / 2 - BADGE_BOTTOM - _badge->quadHeight());
        addChild(_badge);
    }

    _title = std::dynamic_pointer_cast<engine::TextField>(
        makeText(W, TITLE_HEIGHT, trans("LEVEL") + " " + std::to_string(levelIndex + 1),
                 Fonts::simplyfont_title, TITLE_SIZE, 0xFFFFFF, "popupTitle"));
    // The box is as wide as the background but has its middle at TEXT_X: for a width of 800 it
    // runs from -300 to 500. That shifts the text away from the picture on the left.
    _title->setPosition(TEXT_X - W / 2, TITLE_TOP);
    _title->setAlpha(0);
    addChild(_title);

    _body = std::dynamic_pointer_cast<engine::TextField>(makeText(
        W, BODY_HEIGHT, bodyText(facts.record), Fonts::simplyfont_title, BODY_SIZE, 0xFFFFFF, "popupBody"));
    _body->setPosition(TEXT_X - W / 2, BODY_TOP);
    _body->setAlpha(0);
    addChild(_body);

    auto close = std::make_shared<framework::KelvoButton>(uiTexture(CLOSE_TEXTURE));
    close->setName("popupCloseButton");
    // Centring the pivot makes the position below that of the button's middle: (375, -240) on a
    // background of 800 x 500.
    close->centerPivot();
    close->setPosition(W / 2 - CLOSE_RIGHT, -H / 2 + CLOSE_TOP);
    close->addEventListener(
        engine::Event::TRIGGERED, [this](engine::Event&) { dispatchEventWith(CLOSE_POPUP); }, lifetime());
    _close = close;
    addChild(_close);

    _play = std::make_shared<ScreenWorldMapPlayButton>();
    _play->setName("popupPlayButton");
    // The breathing scale also works around this pivot, so the button swells evenly in place.
    _play->centerPivot();
    _play->setPosition(0, PLAY_Y);
    _play->addEventListener(
        engine::Event::TRIGGERED, [this](engine::Event&) { dispatchEventWith(CLICK_PLAY); }, lifetime());
    addChild(_play);
}

ScreenWorldMapPopupLevel::~ScreenWorldMapPopupLevel() = default;

// Both text tweens are queued at once, and their separate delays set when each one begins.
void ScreenWorldMapPopupLevel::fadeIn() {
    _stars->fadeIn();
    auto& clock = framework::GameClock::get();
    engine::TweenOptions title;
    title.delay = TITLE_FADE_DELAY;
    title.alpha = 1.0f;
    clock.tween(*_title, TEXT_FADE_DURATION, title);
    engine::TweenOptions body;
    body.delay = BODY_FADE_DELAY;
    body.alpha = 1.0f;
    clock.tween(*_body, TEXT_FADE_DURATION, body);
}

}  // namespace app
