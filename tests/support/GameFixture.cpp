/*
 * Gives each test a game on a store of its own and takes both down afterwards. SetUp must run
 * before startGame, which fills _game and _layer; stopGame clears them again. The record methods
 * read through _game, so they need a running game.
 */
#include "GameFixture.h"

#include "KivroCore.h"
#include "Util.h"

#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"

#include <cstdio>

using namespace engine;

void GameFixture::SetUp() {
    EngineFixture::SetUp();
    // Dropped before the writable path changes, so that getInstance below does not hand back a
    // store from an earlier test.
    KeyValueStore::destroyInstance();
    kivro::KivroCore::destroyInstance();
    FileUtils::getInstance()->setWritablePath(tempDir());
    _storePath = FileUtils::getInstance()->getWritablePath() + "store.sqlite";
    KeyValueStore::getInstance()->open(_storePath);
    kivro::Util::setResourcePaths();
    SimpleAudioEngine::getInstance()->clearRecords();
    GameMan::SetFixedSeed(SEED);
}

void GameFixture::TearDown() {
    // The game goes first, while the director and the store it saves to are still there.
    stopGame();
    Director::reset();
    GameMan::ClearFixedSeed();
    kivro::KivroCore::destroyInstance();
    KeyValueStore::destroyInstance();
    SimpleAudioEngine::getInstance()->clearRecords();
    EngineFixture::TearDown();
}

GameMan* GameFixture::startGame() {
    _layer = Layer::create();
    scene()->addChild(_layer);
    _game = GameMan::GetInstance();
    _game->Setup(_layer, nullptr);
    closeFirstHelpUnlessKept();
    return _game;
}

void GameFixture::closeFirstHelpUnlessKept() {
    // HelpTerm runs with firstPlay at 0, and the old value is put back afterwards, so closing the
    // help leaves that field as it was.
    if (_keepFirstHelp || !_game || _game->GetCurrentMenu() != GameMan::MENU_HELP) return;
    uint8_t firstPlay = record().firstPlay;
    record().firstPlay = 0;
    // Gone at once rather than sliding out over the first frames.
    engine::Layer* strip = _game->GetHelpStrip();
    // The extra reference keeps the strip valid through HelpTerm, until it has been taken off its
    // parent.
    if (strip) strip->retain();
    _game->HelpTerm();
    if (strip) {
        strip->removeFromParent();
        strip->release();
    }
    record().firstPlay = firstPlay;
}

void GameFixture::stopGame() {
    if (!_game) return;
    _game->Destroy();
    // The layer holds the game manager; dropping it from the scene deletes both.
    _layer->removeFromParent();
    // As at the end of a frame, without moving the clock.
    AutoreleasePool::getInstance()->clear();
    // With both cleared, a second call, such as TearDown's after a test's own stop, returns at
    // once.
    _layer = nullptr;
    _game = nullptr;
}

GameMan* GameFixture::restartGame() {
    stopGame();
    return startGame();
}

PlayerRecordData& GameFixture::record() {
    return _game->GetPlayerRecord()->data;
}

uint64_t GameFixture::recordDigest() {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record());
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < sizeof(PlayerRecordData); ++i)
        h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

void GameFixture::removeStore() {
    // Closed before the files go, since closing flushes. Opening the same path then starts without
    // them.
    KeyValueStore::getInstance()->close();
    for (const char* file : {"", ".gen0", ".gen1"})
        std::remove((_storePath + file).c_str());
    KeyValueStore::getInstance()->open(_storePath);
}

void GameFixture::reopenStore() {
    KeyValueStore::getInstance()->close();
    KeyValueStore::getInstance()->open(_storePath);
}
