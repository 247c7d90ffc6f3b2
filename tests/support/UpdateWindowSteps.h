#pragma once
// Steps a maintainer takes in the update window.

class TCheatUpdate;

// Selects Zelda, edits its title line to Aladdin with "Modifica" and commits
// it with Ctrl+Enter.
void renameZeldaToAladdin(TCheatUpdate& window);
