// FRAME 165: the loading indicator over everything.
pvLoaderStart(this);
