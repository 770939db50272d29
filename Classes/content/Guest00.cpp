#include "GuestWriting.h"

// Guest 0: 女孩

static constexpr const char* PROFILE[4] = {
    "女孩",
    "【待写】\n【待写】\n【待写】\n【待写】\n【待写】",
    "你好～",
    "那我要回家啰",
};

// One row per snippet: teaser, title, text. The comment over each row
// gives its feel levels, rank, the snippet it follows and its owner line.
static constexpr StoryRow ROWS[] = {
    {"", "", ""},
    // 1: feel 0, rank 0
    {"好冷…", "好冷…", "好冷…今天风好大。\n我住的公寓是老房子，\n窗户关不紧，一直漏风，\n暖炉也老是点不着。"},
    // 2: feel 0, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 3: feel 0, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 4: feel 0, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 5: feel 0, rank 0, owner 1
    {"待写…", "待写", "【待写】\n【待写】"},
    // 6: feel 01, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 7: feel 01, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 8: feel 1, rank 2
    {"待写…", "待写", "【待写】\n【待写】"},
    // 9: feel 1, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 10: feel 1, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 11: feel 1, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 12: feel 2, rank 1
    {"待写…", "待写", "【待写】\n【待写】"},
    // 13: feel 2, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 14: feel 2, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 15: feel 2, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 16: feel 2, rank 0
    {"待写…", "待写", "【待写】\n【待写】"},
    // 17: feel 2, rank 1
    {"待写…", "待写", "【待写】\n【待写】"},
    // 18: feel 2, rank 1, owner 2
    {"待写…", "待写", "【待写】\n【待写】"},
    // 19: feel 2, rank 2, owner 3
    {"待写…", "待写", "【待写】\n【待写】"},
    // 20: feel 2, rank 2, owner 4
    {"待写…", "待写", "【待写】\n【待写】"},
    // 21: feel 2, rank 1
    {"待写…", "待写", "【待写】\n【待写】"},
    // 22: feel 2, rank 2, owner 5
    {"待写…", "待写", "【待写】\n【待写】"},
    // 23: feel 2, rank 2, owner 6
    {"待写…", "待写", "【待写】\n【待写】"},
    // 24: feel 2, rank 2, owner 7
    {"待写…", "待写", "【待写】\n【待写】"},
    // 25: feel 3, rank 2, after 23, owner 8
    {"待写…", "待写", "【待写】\n【待写】"},
    // 26: feel 3, rank 1, after 21
    {"待写…", "待写", "【待写】\n【待写】"},
    // 27: feel 3, rank 2
    {"待写…", "待写", "【待写】\n【待写】"},
    // 28: feel 3, rank 2
    {"待写…", "待写", "【待写】\n【待写】"},
    // 29: feel 3, rank 2, after 28, owner 9, after ending 2
    {"待写…", "待写", "【待写】\n【待写】"},
};

constexpr GuestWriting<30> GUEST00_WRITING = MakeGuestWriting(PROFILE, ROWS);
