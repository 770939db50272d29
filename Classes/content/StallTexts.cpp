#include "GameTexts.h"

// Text and data tables, laid out by hand.
// clang-format off

const char* const TEXT_WELCOME = "欢迎光临";
const char* const TEXT_BILL_HEAD = "谢谢惠顾一共是\n";
const char* const TEXT_BILL_UNIT = "元";
const char* const TEXT_STAY_LONGER = "增加了　滞留的时间长度！";
// clang-format on
