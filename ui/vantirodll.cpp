// The main library is assembled from the shell (app/), the kit (widgets/) and
// the screens in this folder; its one export, appmain, lives in the shell.
