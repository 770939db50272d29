// The game on a headless director: a temporary store (a fresh database in the
// test's own directory), the fixed clock of EngineFixture, the resource paths
// the game sets at start, and a fixed seed for GameMan's random engine.
//
//   TEST_F(GameFixture, Something) {
//       GameMan* gm = startGame();          // GetInstance + Setup on a layer of the scene
//       record().money = 500;
//       restartGame();                      // destroyed (saves), built again (loads)
//   }
#pragma once

#include "EngineFixture.h"

#include "GameMan.h"
#include "PlayerRecord.h"

#include <cstdint>
#include <string>

class GameFixture : public EngineFixture {
protected:
    static const uint32_t SEED = 20240601u;

    void SetUp() override;
    void TearDown() override;

    // A game manager set up on a new layer of the running scene.
    GameMan* startGame();
    // Destroys the running game manager (which saves) and starts a new one (which loads).
    GameMan* restartGame();
    // Destroys the game manager, as the game scene's destructor does.
    void stopGame();
    GameMan* game() const { return _game; }
    PlayerRecordData& record();
    // FNV-1a over the whole record, padding included: one number for "the same game".
    uint64_t recordDigest();

    // The store's database file.
    std::string storePath() const { return _storePath; }
    // Closes the store (flushing it) and opens the same file again.
    void reopenStore();
    // Closes the store and deletes its file and generations: a first start's store.
    void removeStore();

    // A new record opens the help at once. Tests of other things start with it
    // closed (the record untouched, no free pot); set this before starting to keep it.
    bool _keepFirstHelp = false;
    void closeFirstHelpUnlessKept();

    GameMan* _game = nullptr;
    engine::Layer* _layer = nullptr;
    std::string _storePath;
};
