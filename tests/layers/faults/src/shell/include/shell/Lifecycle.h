// A public header of the made-up shell.
