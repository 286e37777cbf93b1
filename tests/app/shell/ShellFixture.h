#pragma once

#include "app/support/GameFixture.h"

// The game for the shell tests: every test shares one records directory.
class ShellFixture : public GameFixture {
protected:
    ShellFixture() : GameFixture("mundora-shell-data", DataDir::Shared) {}
};
