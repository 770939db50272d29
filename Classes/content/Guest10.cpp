#include "GuestWriting.h"

// Text and data tables, laid out by hand.
// clang-format off

// Guest 10: 夜店小恶魔

static constexpr const char* PROFILE[4] = {
    "夜店小恶魔",
    "二十五岁。\n在附近的夜店当公关，\n上班前后会来这里吃东西。\n很会撒娇，也很会照顾人。\n家人以为她在公司上班。",
    "今天也有开嘛",
    "我想差不多\n也该回店里了",
};

// One row per snippet: teaser, title, text. The comment over each row
// gives its feel levels, rank, the snippet it follows and its owner line.
static constexpr StoryRow ROWS[] = {
    {"", "", ""},
    // 1: feel 0, rank 0
    {"今天也有开…", "想我吗",
     "今天也有开嘛～\n老板，\n有没有想我呀？"},
    // 2: feel 0, rank 0
    {"蒟蒻丝…", "蒟蒻丝",
     "蒟蒻丝不会胖吧？\n不会吧？\n…老板你说话呀！"},
    // 3: feel 0, rank 0
    {"德式…", "香肠卷",
     "德式香肠卷～\n我的最爱！\n外面包着一层，\n好像穿了外套一样。"},
    // 4: feel 01, rank 0
    {"今天的…", "客人",
     "今天的客人好啰嗦哦。\n讲了三个小时\n他年轻时有多受欢迎。"},
    // 5: feel 01, rank 0
    {"你看…", "指甲",
     "你看你看，\n新做的指甲好看吗？\n是星星的图案哦。"},
    // 6: feel 01, rank 0
    {"啊…", "假睫毛",
     "啊！\n假睫毛掉进汤里了…\n老板，这个不算钱吧？"},
    // 7: feel 01, rank 0
    {"我们店…", "妈妈桑",
     "我们店的妈妈桑，\n六十岁了还穿旗袍。\n她说女人的背\n要一直挺着。"},
    // 8: feel 12, rank 0
    {"下雨天…", "雨天",
     "下雨天穿着高跟鞋\n一路跑过来。\n因为想在上班前\n先喝一口热汤。"},
    // 9: feel 12, rank 0
    {"我在店里…", "花名",
     "我在店里的名字叫“莉莉”。\n真名？\n…那个要加钱哦。"},
    // 10: feel 12, rank 1
    {"我老家…", "北方",
     "我老家在北方的小镇，\n冬天零下二十度。\n所以这里的冬天，\n对我来说是春天啦。"},
    // 11: feel 12, rank 1
    {"其实…", "酒量",
     "其实我不太会喝酒。\n每次都偷偷\n把酒倒进冰桶里。"},
    // 12: feel 12, rank 1
    {"男人…", "甜言蜜语",
     "男人都说\n“我只喜欢你一个”。\n我每天听十遍，\n一次都没信过。"},
    // 13: feel 12, rank 1
    {"我在…", "咖啡店",
     "我在存钱。\n想开一家小小的咖啡店，\n只有五个座位那种。"},
    // 14: feel 12, rank 1
    {"我妹妹…", "妹妹",
     "我妹妹在读大学，\n学费是我付的。\n她是我们家\n第一个大学生哦。"},
    // 15: feel 23, rank 2
    {"卸了妆…", "卸妆",
     "卸了妆，\n我就只是一个\n从乡下来的普通女孩。\n你认得出来吗？"},
    // 16: feel 23, rank 2, owner 28
    {"我每个月…", "家书",
     "我每个月都寄钱回家，\n信里写我在公司当秘书。\n老板，\n你有没有写信给谁？"},
    // 17: feel 23, rank 2, after 16
    {"妈妈…", "同事好吗",
     "妈妈回信问我：\n“公司的同事好不好？”\n我写：大家都很好。\n…写的是店里的姐妹。"},
    // 18: feel 23, rank 2, after 16
    {"妈妈要…", "照片",
     "妈妈要我寄一张\n穿套装上班的照片。\n我去照相馆\n租了一套。"},
    // 19: feel 23, rank 2, after 16
    {"妹妹打电话…", "住院",
     "妹妹打电话来说，\n妈妈住院了。\n要我回去一趟。"},
    // 20: feel 3, rank 2, after 19
    {"我回去了…", "素颜",
     "我回去了，\n没有化妆。\n妈妈在病床上，\n一眼就认出我。"},
    // 21: feel 3, rank 2, after 20, owner 29
    {"妈妈说…", "妈妈的话",
     "妈妈说：\n“我早就知道了。\n不管你做什么，\n你都是我的女儿。”"},
};

constexpr GuestWriting<22> GUEST10_WRITING = MakeGuestWriting(PROFILE, ROWS);
// clang-format on
