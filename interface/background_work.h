#pragma once

// The keep-alive routine of every loop that waits for the player or for time: the main loop, the
// dialogs, menus, fades and pauses call it on each pass.
void BackgroundCallback();
