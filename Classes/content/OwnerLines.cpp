#include "GameTexts.h"

// Text and data tables, laid out by hand.
// clang-format off

// The owner's replies, entry n carried by the snippet whose ownerLine is n.
// The owner menu lists them by guest list order (2 3 4 0 1 6 7 10 11 5 8 9),
// so his story reads 12-17, 1-11, 20-23, 28-32, 18-19, 24-27: the stall and
// the office, his wife and daughter, the news of her, the letters he sends.
// Each line must still make sense on its own, as it is unlocked alone.
const char* const OWNER_LINES[OWNER_LINE_COUNT] = {
    "",
    // 1 (guest 0: always alone?)
    "嗯，一直一个人。\n不过有这锅汤陪着，\n还有你们常来坐坐。",
    // 2 (guest 0: what is it like to have a father?)
    "……我也有个女儿，\n比你大几岁。\n不知道她会不会\n也这样想。",
    // 3 (guest 0: where is your daughter now?)
    "不知道呢。\n已经十多年没见了。",
    // 4 (guest 0: who taught you this broth?)
    "我太太。\n她煮的关东煮，\n比我好吃多了。",
    // 5 (guest 0: "I'm fine" is a lie)
    "…嗯嗯。\n我知道喔。",
    // 6 (guest 0: do you lie to reassure people?)
    "我以前天天说\n“我很好”“马上回家”。\n说着说着，\n家就散了。",
    // 7 (guest 0: and your wife?)
    "她生病走了。\n那天晚上，\n我还在公司开会。",
    // 8 (guest 0: your daughter must miss you too)
    "她离开家那天，\n我连一句“路上小心”\n都没说出口。\n……谢谢你。",
    // 9 (guest 0: the old man's heater)
    "老伯托人带来的字条上写着：\n“跟那孩子说，\n要吃饱、穿暖。”\n……暖和就好。",
    // 10 (guest 1: ran away from his father)
    "你爸大概只是\n不知道怎么开口。\n当爸爸的，很多都这样。\n……我也是。",
    // 11 (guest 1: a last word at the flower shop)
    "去吧。\n有些话，只能当面说。\n趁还说得出口。",
    // 12 (guest 2: am I your first regular?)
    "十年了。\n你是第一个熟客，\n也是第一个赊账的。",
    // 13 (guest 2: his son knew him)
    "……嗯，他认得你。\n孩子都认得的，\n隔多少年都一样。\n……我也在等这一声。",
    // 14 (guest 3: overtime to the last train)
    "我以前也天天赶末班车。\n回到家，灯都关了，\n只有桌上留着饭菜。",
    // 15 (guest 3: early retirement)
    "辛苦了。\n我也是提前退的。\n可惜，对家里已经太晚了。",
    // 16 (guest 4: did you ever want to quit?)
    "想过啊，天天想。\n结果一做就是三十年。\n真正该回家的时候，\n却还在公司。",
    // 17 (guest 4: the resignation letters torn up)
    "撕得好。\n那种信，不交也罢。\n有些信就不一样了，\n写了就该寄出去。",
    // 18 (guest 5: you wore a suit once)
    "……嗯，穿了三十年。\n那套西装还挂在家里。\n想着哪天见女儿，\n再穿一次。",
    // 19 (guest 5: his last night here)
    "……路上小心。\n这句话，我以前\n没能说出口。\n你的位子，我留着。",
    // 20 (guest 6: only her son's sleeping face)
    "小孩长得很快的。\n等你回头，\n他已经长大了。",
    // 21 (guest 6: her son waits at the door)
    "我女儿小时候，\n也在门口等过我。\n……我总是让她等太久。",
    // 22 (guest 7: a young mother whose father keeps a stall)
    "……那个年轻妈妈，\n过得好吗？\n孩子……几岁了？",
    // 23 (guest 7: her message, "I'm fine")
    "……没什么。\n“我很好”啊……\n嘴硬这一点，\n跟她爸一个样。",
    // 24 (guest 8: supper alone, you too?)
    "嗯。家散了以后，\n晚饭都是一个人吃。\n开这个摊子，\n是想让别人不用一个人吃吧。",
    // 25 (guest 8: she has learned to eat alone)
    "……你很了不起。\n我一个人吃了十多年，\n还是学不会。\n大概是因为还在等吧。",
    // 26 (guest 9: are those letters?)
    "给我女儿的。\n每天收摊后写一封，\n写了十年，\n一封也没寄出去。",
    // 27 (guest 9: send it, I'll walk you to the post box)
    "……好，一起走吧。\n这一次，一定寄出去。\n……对了，\n你叫什么名字？",
    // 28 (guest 10: have you written to anyone?)
    "……有啊。\n写了很多，\n都收在抽屉里。",
    // 29 (guest 10: her mother knew all along)
    "……真好。\n当妈妈的，什么都知道。\n……说不定我女儿，\n也早就不怪我了。",
    // 30 (guest 11: what is your dream?)
    "梦想啊……\n让这锅汤一直热着，\n等一个人来喝。",
    // 31 (guest 11: what did you do before?)
    "以前在大公司，\n什么事都做得好。\n只有家里的事，\n一件也没做好。",
    // 32 (guest 11: you look happy lately)
    "……看得出来吗？\n我好像当外公了。\n还没见过面，\n听说他也爱吃萝卜。",
};
// clang-format on
