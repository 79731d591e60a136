// The restorer's console texts.
#pragma once

#include "common/tool.h"

extern const ToolTexts restorer_texts;
