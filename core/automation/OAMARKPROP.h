// (to be built)
#pragma once
