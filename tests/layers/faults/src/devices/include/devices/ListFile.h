// A public header of the made-up devices layer.
