// The launcher of build 1.07.
#include "launcher/launcher.h"

int main(int argc, char** argv) { return LauncherMain("GAME.107", argc, argv); }
