#pragma once

// The program's own look (on) or the platform's (off), switched at run time.
void ApplySkin(bool on);
bool SkinActive();
