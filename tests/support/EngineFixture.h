// Boots a headless director with a fixed clock and a log sink; resets it after
// each test so tests do not see each other's scenes, timers or listeners.
#pragma once

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs `frames` frames of `dt` seconds each, moving the fixed clock along.
    void step(float dt = 1.0f / 60, int frames = 1);
    // A running scene to put nodes on.
    engine::Scene* scene() const { return _scene; }
    // Log lines seen so far (without tags).
    const std::vector<std::string>& logLines() const { return _lines; }
    bool logged(const std::string& fragment) const;
    // A fresh per-test temporary directory.
    std::string tempDir();

    engine::Scene* _scene = nullptr;
    std::vector<std::string> _lines;
    std::string _tmp;
};
