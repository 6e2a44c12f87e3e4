#pragma once

#define PLATFORM_UNZIP_API __attribute__((visibility("default")))
