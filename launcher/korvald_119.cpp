// The launcher of build 1.19.
#include "launcher/launcher.h"

int main(int argc, char** argv) { return LauncherMain("GAME.119", argc, argv); }
