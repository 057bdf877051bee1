// A header private to the made-up entry layer.
