#pragma once
// (OAPATH: to be built)
