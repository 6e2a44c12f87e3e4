#pragma once
// (OASOLVER: to be built)
