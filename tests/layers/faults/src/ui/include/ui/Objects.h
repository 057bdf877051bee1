// A public header of the made-up ui layer.
