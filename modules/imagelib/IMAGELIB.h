// (IMAGELIB: to be built)
#pragma once
