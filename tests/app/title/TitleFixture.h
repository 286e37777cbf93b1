#pragma once

#include "app/support/GameFixture.h"

// The game for the title tests, with a fresh records directory per test.
class TitleFixture : public GameFixture {
protected:
    TitleFixture() : GameFixture("mundora-title", DataDir::FreshPerTest) {}
};
