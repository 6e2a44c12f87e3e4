#pragma once
// (OAJUNCTION: to be built)
