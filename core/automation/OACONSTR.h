#pragma once
// (OACONSTR: to be built)
