#include "GameShowAdDelegate.h"
