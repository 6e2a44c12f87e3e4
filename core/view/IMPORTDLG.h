#pragma once
// (import dialog: to be built)
