// The export mark of the phrasebook library (built with hidden visibility).
#pragma once

#define PHRASEBOOK_API __attribute__((visibility("default")))
