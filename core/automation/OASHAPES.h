#pragma once
// (OASHAPES: to be built)
